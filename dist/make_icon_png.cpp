// make_icon_png SIZE FILE: writes the program's icon (app/app_icon.cpp) as a
// SIZE x SIZE PNG, for the icon theme's fixed sizes.
#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "app/app_icon.h"

int main(int argc, char** argv) {
    int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: make_icon_png SIZE FILE (SIZE 16 to 1024)\n");
        return 2;
    }
    if (!DrawIconImage(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "make_icon_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
