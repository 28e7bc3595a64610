/*
 * Looks for a window manager's mark on the X root window, through Xlib functions found at run
 * time. Doubt counts as true: another video system, Xlib not loaded, a function not found or a
 * failed request. Only a request that succeeds and finds nothing gives false.
 */
#include "hosts/sdl/window_manager.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

bool WindowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills info, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
    // Xlib as SDL has loaded it: the program itself links no X library.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    // RTLD_NOLOAD yields a handle only if the library is already in the process; that handle still
    // counts as a reference, which dlclose gives back.
    if (xlib == nullptr) return true;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                unsigned long*, unsigned char**);
    using DefaultRoot = Window (*)(Display*);
    using Free = int (*)(void*);
    auto internAtom = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
    auto getProperty = reinterpret_cast<GetProperty>(dlsym(xlib, "XGetWindowProperty"));
    auto defaultRoot = reinterpret_cast<DefaultRoot>(dlsym(xlib, "XDefaultRootWindow"));
    auto xFree = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
    bool runs = true;
    if (internAtom != nullptr && getProperty != nullptr && defaultRoot != nullptr && xFree != nullptr) {
        // A window manager that follows the desktop's conventions names its own window on the root.
        Display* display = info.info.x11.display;
        const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = getProperty(display, defaultRoot(display), check, 0, 1, False, AnyPropertyType, &type,
                                       &format, &count, &after, &data);
        // A property that does not exist is still a Success, with count 0. One 32-bit unit was
        // asked for, as only its presence matters.
        runs = status != Success || count > 0;
        if (data != nullptr) xFree(data);
    }
    dlclose(xlib);
    return runs;
}
