/*
 * Sets and reads the name and description that a screen reader gives for a window. On GTK the
 * calls go through ATK functions found by name at run time; where the function or the accessible
 * object is absent, the window's own name and help text serve instead. Setters and getters choose
 * between the two in the same way, so what was set can be read back.
 */
#include "AccessibleName.h"

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace {

#ifdef __WXGTK__
// GTK and ATK are loaded with the toolkit; their functions are looked up
// at run time so the build needs no GTK headers. A missing one (another
// toolkit port) leaves the window's name alone doing the work.
using GetAccessible = void *(*)(void *widget);
using SetString = void (*)(void *accessible, const char *name);
using GetString = const char *(*)(void *accessible);

// Searches the libraries already loaded and gives null when none has the symbol, so callers test
// the result. F must match the real C signature, since the cast checks nothing.
template <typename F>
F Lookup(const char *symbol)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, symbol));
}

void *AccessibleObject(wxWindow *window)
{
    // Looked up once, on the first call; a null result is kept too.
    static const auto get = Lookup<GetAccessible>("gtk_widget_get_accessible");
    void *widget = window ? window->GetHandle() : nullptr;
    return get && widget ? get(widget) : nullptr;
}
#endif

} // namespace

void SetAccessibleName(wxWindow *window, const wxString &name)
{
    if (!window)
        return;
    window->SetName(name);
#ifdef __WXGTK__
    static const auto set = Lookup<SetString>("atk_object_set_name");
    if (void *accessible = AccessibleObject(window); accessible && set)
        set(accessible, name.utf8_str());
#endif
}

wxString AccessibleName(wxWindow *window)
{
    if (!window)
        return wxString();
#ifdef __WXGTK__
    static const auto get = Lookup<GetString>("atk_object_get_name");
    if (void *accessible = AccessibleObject(window); accessible && get) {
        const char *name = get(accessible);
        // An accessible object without a name gives an empty string, not the window's name.
        return name ? wxString::FromUTF8(name) : wxString();
    }
#endif
    return window->GetName();
}

void SetAccessibleDescription(wxWindow *window, const wxString &description)
{
    if (!window)
        return;
#ifdef __WXGTK__
    static const auto set = Lookup<SetString>("atk_object_set_description");
    if (void *accessible = AccessibleObject(window); accessible && set) {
        set(accessible, description.utf8_str());
        // Unlike the name, the description goes to one place only: the help text is left alone
        // once ATK has it.
        return;
    }
#endif
    window->SetHelpText(description);
}

wxString AccessibleDescription(wxWindow *window)
{
    if (!window)
        return wxString();
#ifdef __WXGTK__
    static const auto get = Lookup<GetString>("atk_object_get_description");
    if (void *accessible = AccessibleObject(window); accessible && get) {
        const char *description = get(accessible);
        return description ? wxString::FromUTF8(description) : wxString();
    }
#endif
    return window->GetHelpText();
}
