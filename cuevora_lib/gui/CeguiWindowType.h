// Registration of the program's own CEGUI window classes (the button bar, the animated frame
// window, …) as window types that layouts and createWindow can name. Part of the CEGUI adapter:
// the factory interface differs between CEGUI releases. Graphics thread only.
#pragma once

#include <CEGUI/WindowFactoryManager.h>

namespace cegui07 {

/// Registers `T` (a CEGUI window class with a static `WidgetTypeName`) as a window type; nothing
/// when a factory of that type name exists.
template <class T>
void registerWindowType() {
    CEGUI::WindowFactoryManager& factories = CEGUI::WindowFactoryManager::getSingleton();
    if (!factories.isFactoryPresent(T::WidgetTypeName)) factories.addFactory<CEGUI::TplWindowFactory<T>>();
}

}  // namespace cegui07
