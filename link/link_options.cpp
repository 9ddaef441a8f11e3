/*
 * Turns the link cable's command-line options into one LinkOptions. IsLinkOption tells a caller
 * which names are link options, and ApplyLinkOption parses each value into the shared Settings, so
 * a later option overwrites the fields an earlier one set. CheckLinkOptions runs once every option
 * is taken and refuses a request to both listen and connect.
 */
#include "link/link_options.h"

#include <cerrno>
#include <cstdlib>

namespace {

// A leading digit is required, so signs, spaces and empty text are refused before strtol sees
// them; errno catches overflow and *end catches trailing text ("80x" fails, "080" gives 80); out
// is left untouched on failure.
bool ParseNumber(const std::string& text, long low, long high, long& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

// "[HOST:]PORT"; the host, when given, is what follows up to the last colon.
bool ParseEndpoint(const std::string& text, bool hostNeeded, LinkSettings& settings) {
    // The last colon splits host from port, so "[::1]:47474" gives host "::1" and port 47474; with
    // no colon, a listen option's whole text is the port and Address keeps its earlier value.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos && hostNeeded) return false;
    std::string host = colon == std::string::npos ? std::string() : text.substr(0, colon);
    // [::1]:47474 names an address of IPv6.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // A colon needs a host: ":80" and "[]:80" are refused.
    if (colon != std::string::npos && host.empty()) return false;
    long port = 0;
    if (!ParseNumber(colon == std::string::npos ? text : text.substr(colon + 1), 1, 65535, port)) return false;
    // Settings change only after the port has parsed, so a refused endpoint leaves them as they
    // were.
    if (!host.empty()) settings.Address = host;
    settings.Port = uint16_t(port);
    return true;
}

}  // namespace

bool IsLinkOption(const std::string& name) {
    return name == "--link-listen" || name == "--link-connect" || name == "--link-timeout";
}

bool ApplyLinkOption(LinkOptions& options, const std::string& name, const char* value, std::string& error) {
    // A missing value becomes empty text, which both parsers refuse, so the caller gets the error
    // message.
    std::string text = value ? value : "";
    if (name == "--link-timeout") {
        long ms = 0;
        if (ParseNumber(text, 1, LINK_MOST_TIMEOUT_MS, ms)) {
            options.Settings.TimeoutMs = int(ms);
            return true;
        }
        error = "--link-timeout takes 1 to 10000 milliseconds, not \"" + text + "\"";
        return false;
    }
    bool listen = name == "--link-listen";
    if (!ParseEndpoint(text, !listen, options.Settings)) {
        error = name + (listen ? " takes [ADDRESS:]PORT" : " takes HOST:PORT") + ", not \"" + text + "\"";
        return false;
    }
    (listen ? options.Listen : options.Connect) = true;
    options.Settings.Listen = listen;
    return true;
}

bool CheckLinkOptions(const LinkOptions& options, std::string& error) {
    if (options.Listen && options.Connect) {
        error = "--link-listen and --link-connect cannot both be given";
        return false;
    }
    return true;
}
