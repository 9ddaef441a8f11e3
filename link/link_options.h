// The link cable's command-line options, the same in both programs:
//   --link-listen [ADDR:]PORT   wait for a partner (ADDR defaults to 127.0.0.1)
//   --link-connect HOST:PORT    connect to a partner
//   --link-timeout MS           the longest wait for a reply, 1-10000 (500)
#pragma once

#include <string>

#include "link/link_cable.h"

struct LinkOptions {
    bool Listen = false;
    bool Connect = false;
    LinkSettings Settings;
};

// Whether `name` is one of the options above (each takes a value).
bool IsLinkOption(const std::string& name);

// Takes option `name` with `value`; false with the reason in `error`.
bool ApplyLinkOption(LinkOptions& options, const std::string& name, const char* value, std::string& error);

// After every option: refuses both --link-listen and --link-connect.
bool CheckLinkOptions(const LinkOptions& options, std::string& error);

// Whether the options ask for a cable.
inline bool WantsLink(const LinkOptions& options) { return options.Listen || options.Connect; }
