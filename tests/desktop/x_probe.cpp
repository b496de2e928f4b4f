// Small questions to the X server that the usual tools cannot ask.
//
//   x_probe owner SELECTION    the window owning a selection, 0x0 for none
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "owner") != 0) {
        std::fprintf(stderr, "usage: x_probe owner SELECTION\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    auto* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(argv[2])), argv[2]), nullptr);
    if (!atom) return 1;
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    std::printf("0x%x\n", owner ? owner->owner : 0u);
    std::free(owner);
    std::free(atom);
    xcb_disconnect(c);
    return 0;
}
