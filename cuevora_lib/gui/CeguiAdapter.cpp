/*
 * Translates calls, type names, event names and image references from CEGUI 0.7 to 0.8 and back.
 * startSystem creates the renderer, resource provider and system, which live until stopSystem;
 * functions that use CEGUI's singletons belong between the two. Texts going in pass markupIn and
 * imageReferenceIn, texts coming out pass the matching Out functions, so callers keep the 0.7
 * spellings. renderGUI and guiChangedSinceDrawn share a flag for moved windows which, with the
 * context's dirty flag, tells whether the GUI has to be drawn again.
 */
#include "gui/CeguiAdapter.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/OpenGL/GLRenderer.h>

#include <boost/regex.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include "platform/Paths.h"

namespace cegui07 {
namespace {

// CEGUI writes no log file: its log goes nowhere.
class SilentLogger : public CEGUI::Logger {
public:
    void logEvent(const CEGUI::String&, CEGUI::LoggingLevel) override {}
    void setLogFilename(const CEGUI::String&, bool) override {}
};

// Font files are mapped rather than read. A FreeType font keeps its whole file in memory while
// it lives, and the CJK face is about 20 MB of which the game's names touch a few pages; mapped,
// only those pages are held. Everything else is read as CEGUI reads it.
class MappingResourceProvider : public CEGUI::DefaultResourceProvider {
public:
    ~MappingResourceProvider() override {
        // Releases the mappings CEGUI has not handed back. stopSystem destroys the system, and
        // with it the fonts, before this provider, so no font still reads these pages.
        for (const auto& [data, size] : mapped_) munmap(data, size);
    }

    void loadRawDataContainer(const CEGUI::String& filename, CEGUI::RawDataContainer& output,
                              const CEGUI::String& resourceGroup) override {
        // Mapping needs the path already resolved through the resource group, while the fallback
        // takes the plain name and group because the default provider resolves them itself.
        if (isFontFile(filename.c_str()) && map(getFinalFilename(filename, resourceGroup).c_str(), output)) return;
        DefaultResourceProvider::loadRawDataContainer(filename, output, resourceGroup);
    }

    void unloadRawDataContainer(CEGUI::RawDataContainer& data) override {
        // The data pointer tells how the file was loaded: an address in mapped_ must be unmapped,
        // and anything else was allocated by the default provider and has to be freed by it.
        const auto found = mapped_.find(data.getDataPtr());
        if (found == mapped_.end()) {
            DefaultResourceProvider::unloadRawDataContainer(data);
            return;
        }
        munmap(found->first, found->second);
        mapped_.erase(found);
        // Without this the container would later free the unmapped address as if it were its own
        // heap memory.
        data.setData(nullptr);
        data.setSize(0);
    }

private:
    // Compares what follows the last dot without regard to case, so "Sans.TTF" counts as a font
    // and a name without a dot does not.
    static bool isFontFile(const std::string& name) {
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos) return false;
        std::string extension = name.substr(dot + 1);
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 127 become where char is signed.
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return extension == "ttf" || extension == "ttc" || extension == "otf";
    }

    // Maps the file when FreeType opens a scalable face from it; anything else (a missing,
    // empty or damaged file) is left to CEGUI's own reading and its own error, since a
    // container that CEGUI gives up on without unloading frees its bytes as its own.
    bool map(const std::string& path, CEGUI::RawDataContainer& output) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat info {};
        void* data = MAP_FAILED;
        // An empty file is refused here because mmap fails on length 0. In every refused case
        // `data` keeps MAP_FAILED, so the single check below covers them all.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
            data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        // A mapping stays valid after its descriptor is closed, so the descriptor can go at once,
        // whether or not mmap succeeded.
        close(fd);
        if (data == MAP_FAILED) return false;
        const auto size = static_cast<std::size_t>(info.st_size);
        if (!opensAsScalableFace(static_cast<const FT_Byte*>(data), size)) {
            munmap(data, size);
            return false;
        }
        output.setData(static_cast<CEGUI::uint8*>(data));
        output.setSize(size);
        mapped_.emplace(output.getDataPtr(), size);
        return true;
    }

    // Tries the first face of the file with a FreeType library made and released within the call,
    // apart from the one CEGUI uses. The scalable flag is read from the face itself, so it is
    // asked for only when the face opened and before the face is released.
    static bool opensAsScalableFace(const FT_Byte* data, std::size_t size) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return false;
        FT_Face face = nullptr;
        const bool opens = FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) == 0;
        const bool scalable = opens && FT_IS_SCALABLE(face);
        if (opens) FT_Done_Face(face);
        FT_Done_FreeType(library);
        return scalable;
    }

    // Start address and byte length of each mapping not yet released; munmap needs both, and the
    // container alone does not tell a mapped file from an allocated one.
    std::map<void*, std::size_t> mapped_;
};

// Doubles as the "running" mark: startSystem, stopSystem and systemRunning test it. It is released
// through OpenGLRenderer::destroy, not delete.
CEGUI::OpenGLRenderer* renderer = nullptr;
// The system gets this as a raw pointer, so it has to outlive the system.
std::unique_ptr<MappingResourceProvider> resourceProvider;
std::unique_ptr<SilentLogger> logger;
CEGUI::Event::Connection editboxHook;

// Debian's CEGUI is built without a regular-expression library, so its edit boxes have no
// validator and refuse validation strings (a spinner cannot even be built). Every edit box gets
// this one, on Boost's regular expressions, which tells a text that may still become valid
// (partial) from one that cannot, as CEGUI's own validator does.
class BoostRegexMatcher : public CEGUI::RegexMatcher {
public:
    void setRegexString(const CEGUI::String& regex) override {
        pattern_.assign(regex.c_str());
        text_ = regex;
    }
    const CEGUI::String& getRegexString() const override { return text_; }
    MatchState getMatchStateOfString(const CEGUI::String& str) const override {
        const std::string text = str.c_str();
        // The full match is tried first, because a partial match also succeeds on a complete text
        // and would report it as merely partial. With the pattern "[0-9]+:[0-9]+", "12:5" is
        // valid, "12:" is partial and "x" is invalid.
        if (boost::regex_match(text, pattern_)) return MS_VALID;
        boost::smatch found;
        const bool partial = boost::regex_match(text, found, pattern_, boost::match_default | boost::match_partial);
        return partial ? MS_PARTIAL : MS_INVALID;
    }

private:
    boost::regex pattern_{".*"};
    CEGUI::String text_{".*"};
};

// Gives a new edit box its validator, deleted when the edit box goes.
bool giveEditboxValidator(const CEGUI::EventArgs& args) {
    // The event comes for windows of all types, so the dynamic cast picks out the edit boxes and
    // leaves the rest alone.
    auto* editbox = dynamic_cast<CEGUI::Editbox*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    if (!editbox) return true;
    auto* matcher = new BoostRegexMatcher;
    // Carries over the validation string the edit box already has, so that box and matcher agree
    // from the start.
    matcher->setRegexString(editbox->getValidationString());
    editbox->setValidator(matcher);
    // The edit box does not delete a matcher given to it from outside, so this handler does. It
    // detaches the matcher first, since the box would otherwise hold a dangling pointer for the
    // rest of its destruction.
    editbox->subscribeEvent(CEGUI::Window::EventDestructionStarted, [editbox, matcher](const CEGUI::EventArgs&) {
        editbox->setValidator(nullptr);
        delete matcher;
        return true;
    });
    return true;
}

// The cast selects the constructor that decodes UTF-8; the one for plain char strings would take
// each byte as a character of its own. The text ends at its first zero byte.
CEGUI::String toCegui(const std::string& utf8) {
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str()));
}

std::string fromCegui(const CEGUI::String& text) { return std::string(text.c_str()); }

CEGUI::GUIContext& context() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }

std::string ceguiMessage(const CEGUI::Exception& error) { return fromCegui(error.getMessage()); }

// 0.7 window types that 0.8 names otherwise.
std::string windowType(const std::string& type07) {
    if (type07 == "DefaultGUISheet" || type07 == "GUISheet") return "DefaultWindow";
    return type07;
}

// A class test by dynamic type, for the CEGUI classes the GUI asks about.
template <class T>
bool isA(const CEGUI::Window* window) {
    return dynamic_cast<const T*>(window) != nullptr;
}

using ClassTest = bool (*)(const CEGUI::Window*);
// The names are those of 0.7, but the test goes by C++ class, so a window also answers to its base
// classes: a Thumb passes as "PushButton" and "ButtonBase" too. The array size has to follow the
// number of entries, since a slot left over would hold a null name that testClassName then
// compares with.
const std::array<std::pair<const char*, ClassTest>, 22> classTests{{
    {"Window", [](const CEGUI::Window*) { return true; }},
    {"GUISheet", &isA<CEGUI::DefaultWindow>},
    {"DefaultWindow", &isA<CEGUI::DefaultWindow>},
    {"ButtonBase", &isA<CEGUI::ButtonBase>},
    {"PushButton", &isA<CEGUI::PushButton>},
    {"Checkbox", &isA<CEGUI::ToggleButton>},
    {"RadioButton", &isA<CEGUI::RadioButton>},
    {"Scrollbar", &isA<CEGUI::Scrollbar>},
    {"Thumb", &isA<CEGUI::Thumb>},
    {"Combobox", &isA<CEGUI::Combobox>},
    {"ComboDropList", &isA<CEGUI::ComboDropList>},
    {"Listbox", &isA<CEGUI::Listbox>},
    {"Editbox", &isA<CEGUI::Editbox>},
    {"MultiLineEditbox", &isA<CEGUI::MultiLineEditbox>},
    {"FrameWindow", &isA<CEGUI::FrameWindow>},
    {"Titlebar", &isA<CEGUI::Titlebar>},
    {"Spinner", &isA<CEGUI::Spinner>},
    {"ScrollablePane", &isA<CEGUI::ScrollablePane>},
    {"PopupMenu", &isA<CEGUI::PopupMenu>},
    {"MenuItem", &isA<CEGUI::MenuItem>},
    {"Tooltip", &isA<CEGUI::Tooltip>},
    {"ProgressBar", &isA<CEGUI::ProgressBar>},
}};

CEGUI::MouseButton ceguiButton(MouseButton button) {
    switch (button) {
        case MouseButton::Left: return CEGUI::LeftButton;
        case MouseButton::Right: return CEGUI::RightButton;
        case MouseButton::Middle: return CEGUI::MiddleButton;
        case MouseButton::X1: return CEGUI::X1Button;
        case MouseButton::X2: return CEGUI::X2Button;
    }
    // Reached only by a value that matches none of the cases, such as a number cast to
    // MouseButton.
    return CEGUI::NoButton;
}

// Rewrites every image reference of [image='…'] and [image="…"] tags with `translate`.
template <class Translate>
std::string rewriteImageTags(const std::string& text, Translate translate) {
    static const std::string tag = "[image=";
    std::string out;
    out.reserve(text.size());
    // `from` marks the first character not yet copied. Each round copies up to and including the
    // opening quote, appends the translated reference and goes on from the closing quote, which is
    // copied with the next stretch. With imageReferenceIn, "a[image='set:S image:I']b" becomes
    // "a[image='S/I']b".
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(tag, from);
        if (at == std::string::npos) break;
        const std::size_t quotePos = at + tag.size();
        if (quotePos >= text.size() || (text[quotePos] != '\'' && text[quotePos] != '"')) {
            // A tag with no quote right after the equals sign is copied as it stands; moving
            // `from` past it keeps the search from finding it again.
            out.append(text, from, quotePos - from);
            from = quotePos;
            continue;
        }
        const char quote = text[quotePos];
        const std::size_t close = text.find(quote, quotePos + 1);
        // With no closing quote the reference has no end, so this tag and all that follows it are
        // copied unchanged by the last append.
        if (close == std::string::npos) break;
        out.append(text, from, quotePos + 1 - from);
        out += translate(text.substr(quotePos + 1, close - quotePos - 1));
        from = close;
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------------

void startSystem(float width, float height) {
    // A second start while running does nothing and ignores the new size; notifyDisplaySizeChanged
    // is the way to change it.
    if (renderer) return;
    // Has to come before the system is created, because CEGUI makes its own default logger when it
    // finds none. A logger installed elsewhere is kept, and `logger` then stays null.
    if (!CEGUI::Logger::getSingletonPtr()) logger = std::make_unique<SilentLogger>();
    // CEGUI exceptions print themselves to standard error when made; here the message travels in
    // the exception thrown below instead.
    CEGUI::Exception::setStdErrEnabled(false);
    try {
        renderer = &CEGUI::OpenGLRenderer::create(CEGUI::Sizef(width, height), CEGUI::OpenGLRenderer::TTT_AUTO);
        resourceProvider = std::make_unique<MappingResourceProvider>();
        CEGUI::System::create(*renderer, resourceProvider.get(), nullptr, nullptr, nullptr, "", "");
        editboxHook = CEGUI::WindowManager::getSingleton().subscribeEvent(CEGUI::WindowManager::EventWindowCreated,
                                                                         &giveEditboxValidator);
    } catch (const CEGUI::Exception& error) {
        // The system refers to both the renderer and the provider, so they are taken down here
        // only when no system exists. Clearing `renderer` lets a later startSystem try again
        // instead of returning at its first check.
        if (renderer && !CEGUI::System::getSingletonPtr()) {
            CEGUI::OpenGLRenderer::destroy(*renderer);
            renderer = nullptr;
            resourceProvider.reset();
        }
        throw std::runtime_error("Error in CEGUI\n" + ceguiMessage(error));
    }
}

void stopSystem() {
    if (!renderer) return;
    // The order reverses the start. The hook is cut while the window manager still exists, the
    // system goes before the renderer and provider it uses, and the logger goes last because the
    // teardown still logs.
    editboxHook->disconnect();
    CEGUI::System::destroy();
    CEGUI::OpenGLRenderer::destroy(*renderer);
    renderer = nullptr;
    resourceProvider.reset();
    logger.reset();
}

bool systemRunning() { return renderer != nullptr; }

void notifyDisplaySizeChanged(float width, float height) {
    CEGUI::System::getSingleton().notifyDisplaySizeChanged(CEGUI::Sizef(width, height));
}

void setResourceGroupDirectory(const std::string& group, const std::string& folder) {
    // The cast relies on startSystem having passed a MappingResourceProvider, which derives from
    // DefaultResourceProvider.
    auto* provider = static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
    std::string directory = platform::resolvePath(folder).string();
    // An empty path stays empty, since a slash added to it would turn it into the root of the file
    // system.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    provider->setResourceGroupDirectory(toCegui(group), toCegui(directory));
}

void setDefaultResourceGroup(ResourceKind kind, const std::string& group) {
    const CEGUI::String name = toCegui(group);
    switch (kind) {
        case ResourceKind::Imagesets: CEGUI::ImageManager::setImagesetDefaultResourceGroup(name); break;
        case ResourceKind::Fonts: CEGUI::Font::setDefaultResourceGroup(name); break;
        case ResourceKind::Schemes: CEGUI::Scheme::setDefaultResourceGroup(name); break;
        case ResourceKind::LookNFeels: CEGUI::WidgetLookManager::setDefaultResourceGroup(name); break;
        case ResourceKind::Layouts: CEGUI::WindowManager::setDefaultResourceGroup(name); break;
        case ResourceKind::Scripts: CEGUI::ScriptModule::setDefaultResourceGroup(name); break;
        case ResourceKind::Animations: CEGUI::AnimationManager::setDefaultResourceGroup(name); break;
    }
}

void setSchemaResourceGroup(const std::string& group) {
    CEGUI::XMLParser* parser = CEGUI::System::getSingleton().getXMLParser();
    // Not every XML parser module has this property, and CEGUI throws when an unknown one is set,
    // hence the test.
    if (parser && parser->isPropertyPresent("SchemaDefaultResourceGroup"))
        parser->setProperty("SchemaDefaultResourceGroup", toCegui(group));
}

void loadScheme(const std::string& file) { CEGUI::SchemeManager::getSingleton().createFromFile(toCegui(file)); }

bool isFontPresent(const std::string& name) { return CEGUI::FontManager::getSingleton().isDefined(toCegui(name)); }

void loadFont(const std::string& file) { CEGUI::FontManager::getSingleton().createFromFile(toCegui(file)); }

bool isWindowTypePresent(const std::string& type) {
    return CEGUI::WindowFactoryManager::getSingleton().isFactoryPresent(toCegui(windowType(type)));
}

void addFalagardMapping(const std::string& newType, const std::string& targetType, const std::string& look,
                        const std::string& renderer) {
    // 0.8 renamed the window renderer set "Falagard" to "Core".
    static const std::string falagard = "Falagard/";
    // "Falagard/Button" becomes "Core/Button", while a name without the prefix passes unchanged.
    // The parameter `renderer` hides the file's variable of the same name in this function.
    const std::string renderer08 = renderer.starts_with(falagard) ? "Core/" + renderer.substr(falagard.size()) : renderer;
    CEGUI::WindowFactoryManager::getSingleton().addFalagardWindowMapping(toCegui(newType), toCegui(targetType),
                                                                        toCegui(look), toCegui(renderer08));
}

void loadAnimations(const std::string& file, const std::string& resourceGroup) {
    CEGUI::AnimationManager::getSingleton().loadAnimationsFromXML(toCegui(file), toCegui(resourceGroup));
}

void setDefaultTooltip(const std::string& type) { context().setDefaultTooltipType(toCegui(type)); }

// ---- the GUI sheet and windows -----------------------------------------------------------------

CEGUI::Window* getGUISheet() { return context().getRootWindow(); }

void setGUISheet(CEGUI::Window* sheet) { context().setRootWindow(sheet); }

CEGUI::Window* createWindow(const std::string& type, const std::string& name) {
    return CEGUI::WindowManager::getSingleton().createWindow(toCegui(windowType(type)), toCegui(name));
}

CEGUI::Vector2f displaySize() {
    // Answers 0 by 0 while no system exists, so the size can be asked for before start-up.
    if (!CEGUI::System::getSingletonPtr()) return {0, 0};
    const CEGUI::Sizef size = CEGUI::System::getSingleton().getRenderer()->getDisplaySize();
    return {size.d_width, size.d_height};
}

// Names in 0.8 are unique only among siblings, so this walks the manager's windows, including
// those attached to no parent, and returns the first match. With duplicate names the manager's
// order decides, and the cost grows with the number of windows.
CEGUI::Window* getWindow(const std::string& name) {
    const CEGUI::String wanted = toCegui(name);
    auto& manager = CEGUI::WindowManager::getSingleton();
    for (CEGUI::WindowManager::WindowIterator it = manager.getIterator(); !it.isAtEnd(); ++it) {
        CEGUI::Window* window = it.getCurrentValue();
        if (window->getName() == wanted) return window;
    }
    return nullptr;
}

void destroyWindow(CEGUI::Window* window) {
    if (!window) return;
    // The sheet is taken out of the context first, so that the context does not keep a destroyed
    // window as its root.
    if (CEGUI::System::getSingletonPtr() && getGUISheet() == window) setGUISheet(nullptr);
    // CEGUI puts the window in its dead pool and deletes the object later, which lets a window be
    // destroyed from within one of its own event handlers.
    CEGUI::WindowManager::getSingleton().destroyWindow(window);
}

CEGUI::Window* loadWindowLayout(const std::string& file, const std::string& namePrefix,
                                const std::string& resourceGroup) {
    try {
        CEGUI::Window* root =
            CEGUI::WindowManager::getSingleton().loadLayoutFromFile(toCegui(file), toCegui(resourceGroup));
        // Only the root gets the prefix; windows below it keep the names from the file. A root
        // "Menu" loaded with the prefix "Left" is then found as "LeftMenu".
        if (root && !namePrefix.empty()) root->setName(toCegui(namePrefix) + root->getName());
        return root;
    } catch (const CEGUI::Exception& error) {
        // Callers can catch a failed load without knowing CEGUI's exception types; a name refused
        // by setName arrives the same way.
        throw LayoutLoadError(ceguiMessage(error));
    }
}

void addChildWindow(CEGUI::Window* parent, CEGUI::Window* child) { parent->addChild(child); }

void removeChildWindow(CEGUI::Window* parent, CEGUI::Window* child) {
    // A null child, or one that hangs under another parent, is left alone. A removed child is not
    // destroyed and remains the caller's to attach or destroy.
    if (child && child->getParent() == parent) parent->removeChild(child);
}

CEGUI::Window* getParent(const CEGUI::Window* window) { return window->getParent(); }

bool isVisible(const CEGUI::Window* window, bool localOnly) {
    return localOnly ? window->isVisible() : window->isEffectiveVisible();
}

// With localOnly false the ancestors count as well: an enabled button in a disabled panel is
// reported as disabled. isVisible treats its flag the same way.
bool isDisabled(const CEGUI::Window* window, bool localOnly) {
    return localOnly ? window->isDisabled() : window->isEffectiveDisabled();
}

bool testClassName(const CEGUI::Window* window, const std::string& className) {
    if (!window) return false;
    for (const auto& [name, test] : classTests) {
        // For a name in the table the class test is final, even when it says no; the lookup by
        // type name below is for the other names.
        if (className == name) return test(window);
    }
    // The program's own types answer to their type names, also through a skin's mapping.
    const CEGUI::String wanted = toCegui(className);
    CEGUI::String type = window->getType();
    auto& factories = CEGUI::WindowFactoryManager::getSingleton();
    // Each step goes from a mapped type to the type it is based on, so a window made as
    // "Felt9/Carrousel" also answers to "Carrousel". The limit of eight names ends the loop should
    // mappings form a circle.
    for (int depth = 0; depth < 8; ++depth) {
        if (type == wanted) return true;
        if (!factories.isFalagardMappedType(type)) break;
        type = factories.getFalagardMappingForType(type).d_baseType;
    }
    return false;
}

void setSize(CEGUI::Window* window, const CEGUI::UVector2& size) {
    window->setSize(CEGUI::USize(size.d_x, size.d_y));
}

CEGUI::UVector2 getSize(const CEGUI::Window* window) {
    const CEGUI::USize size = window->getSize();
    return CEGUI::UVector2(size.d_width, size.d_height);
}

// ---- texts, properties, cursor ------------------------------------------------------------------

void setText(CEGUI::Window* window, const std::string& utf8) { window->setText(toCegui(markupIn(utf8))); }

std::string getText(const CEGUI::Window* window) { return markupOut(fromCegui(window->getText())); }

namespace {

// The static texts' formatting names of 0.7 that 0.8 spells otherwise: property, 0.7, 0.8.
constexpr const char* FORMATTING_NAMES[][3] = {
    {"HorzFormatting", "HorzCentred", "CentreAligned"},
    {"HorzFormatting", "HorzJustified", "Justified"},
    {"VertFormatting", "VertCentred", "CentreAligned"},
};

}  // namespace

void setProperty(CEGUI::Window* window, const std::string& name, const std::string& value) {
    // Property and value must both match, so "HorzCentred" is translated only for
    // "HorzFormatting". Other values go through imageReferenceIn, which changes only those of the
    // form "set:… image:…".
    for (const auto& [property, name07, name08] : FORMATTING_NAMES)
        if (name == property && value == name07) {
            window->setProperty(toCegui(name), name08);
            return;
        }
    window->setProperty(toCegui(name), toCegui(imageReferenceIn(value)));
}

std::string getProperty(const CEGUI::Window* window, const std::string& name) {
    const std::string value = fromCegui(window->getProperty(toCegui(name)));
    // The property decides here, because "CentreAligned" stands for "HorzCentred" in one property
    // and "VertCentred" in the other.
    for (const auto& [property, name07, name08] : FORMATTING_NAMES)
        if (name == property && value == name08) return name07;
    const CEGUI::Property* property = window->getPropertyInstance(toCegui(name));
    // Only properties declared as images are turned back; another value with a slash in it, such
    // as a path, would look like an image reference.
    if (property && property->getDataType() == "Image") return imageReferenceOut(value);
    return value;
}

std::string escapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Only the opening bracket starts a tag, so it alone is escaped: "a[b]" becomes "a\[b]".
        if (c == '[') out += '\\';
        out += c;
    }
    return out;
}

TextExtent renderedTextExtent(const CEGUI::Window* window) {
    // Parses the text again with the window's own parser and font. No width is given, so nothing
    // is wrapped and the lines counted are those the text's own line breaks make.
    const CEGUI::RenderedString rendered =
        window->getRenderedStringParser().parse(window->getTextVisual(), window->getFont(), nullptr);
    TextExtent extent;
    extent.width = rendered.getHorizontalExtent(window);
    extent.height = rendered.getVerticalExtent(window);
    extent.lines = rendered.getLineCount();
    if (extent.lines > 0) extent.firstLineHeight = rendered.getPixelSize(window, 0).d_height;
    return extent;
}

// Returns false when the whole text fits and true when it was cut. The markup is put before each
// trial and is never cut itself. For five one-byte letters of which three fit with the ellipsis,
// the search tries 3 (fits), then 4 (too wide), and ends at 3.
bool setTextFitted(CEGUI::Window* window, const std::string& markup, const std::string& text) {
    static constexpr const char* ELLIPSIS = "...";
    const float ancho = window->getPixelSize().d_width;
    // Measures by setting the text on the window, so each trial leaves its text behind; that is
    // why the result is set once more after the search.
    const auto cabe = [&](const std::string& t) {
        setText(window, markup + t);
        return renderedTextExtent(window).width <= ancho;
    };
    if (cabe(text)) return false;
    // The character boundaries of the text, then the longest head that fits with the ellipsis
    // (the width grows with the head, so a binary search finds it).
    std::vector<std::size_t> cortes{0};
    // UTF-8 bytes of the form 10xxxxxx continue a character, so cuts are allowed only before other
    // bytes and at the end. For "aé", three bytes long, the cuts are 0, 1 and 3.
    for (std::size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cortes.push_back(i);
    std::size_t bajo = 0, alto = cortes.size() - 1;
    while (bajo < alto) {
        // Rounding up keeps the loop moving: with bajo 3 and alto 4, rounding down would give 3
        // again and, if that fits, never end.
        const std::size_t medio = (bajo + alto + 1) / 2;
        if (cabe(text.substr(0, cortes[medio]) + ELLIPSIS)) bajo = medio;
        else alto = medio - 1;
    }
    // When not even the shortest head fits, bajo is still 0 and the window shows the markup and
    // the ellipsis alone.
    setText(window, markup + text.substr(0, cortes[bajo]) + ELLIPSIS);
    return true;
}

void setMouseCursor(CEGUI::Window* window, const std::string& imageset, const std::string& image) {
    window->setMouseCursor(toCegui(imageset + "/" + image));
}

std::string getMouseCursor(const CEGUI::Window* window) {
    // False keeps CEGUI from answering with the default cursor, so a window without a cursor of
    // its own gives an empty string.
    const CEGUI::Image* image = window->getMouseCursor(false);
    return image ? imageReferenceOut(fromCegui(image->getName())) : std::string();
}

void setMouseCursorVisible(bool visible) { context().getMouseCursor().setVisible(visible); }

bool isMouseCursorVisible() { return context().getMouseCursor().isVisible(); }

void setDefaultMouseCursor(const std::string& imageset, const std::string& image) {
    context().getMouseCursor().setDefaultImage(toCegui(imageset + "/" + image));
}

// ---- events ------------------------------------------------------------------------------------

std::string eventName(const std::string& name07) {
    if (name07 == EventMouseEnters) return fromCegui(CEGUI::Window::EventMouseEntersSurface);
    if (name07 == EventMouseLeaves) return fromCegui(CEGUI::Window::EventMouseLeavesSurface);
    if (name07 == EventChildAdded) return fromCegui(CEGUI::Element::EventChildAdded);
    if (name07 == EventChildRemoved) return fromCegui(CEGUI::Element::EventChildRemoved);
    // Other names pass unchanged, which also lets the program subscribe to events of its own
    // through subscribeEvent.
    return name07;
}

void EventConnection::disconnect() {
    // slot_ is an untyped pointer to the CEGUI connection that subscribeEvent stored, so the casts
    // here and in connected() must name that same type. It is empty for a connection never made or
    // already cut.
    if (!slot_) return;
    (*static_cast<CEGUI::Event::Connection*>(slot_.get()))->disconnect();
    slot_.reset();
}

bool EventConnection::connected() const {
    return slot_ && (*static_cast<CEGUI::Event::Connection*>(slot_.get()))->connected();
}

EventConnection subscribeEvent(CEGUI::Window* window, const std::string& name07,
                               std::function<bool(const CEGUI::EventArgs&)> handler) {
    // CEGUI itself holds the slot, so a caller may drop the returned object and stay subscribed,
    // as giveFeedback does; keeping it is needed only to disconnect or to ask later.
    CEGUI::Event::Connection connection =
        window->subscribeEvent(toCegui(eventName(name07)), CEGUI::Event::Subscriber(std::move(handler)));
    EventConnection result;
    result.slot_ = std::make_shared<CEGUI::Event::Connection>(connection);
    return result;
}

CEGUI::Window* eventWindow(const CEGUI::EventArgs& args) {
    const auto* windowArgs = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    return windowArgs ? windowArgs->window : nullptr;
}

CEGUI::Window* eventChild(const CEGUI::EventArgs& args) {
    // In 0.8 the child events belong to Element and carry the child as an element, not as a
    // window. Events with other arguments fall back to the window they name.
    if (const auto* elementArgs = dynamic_cast<const CEGUI::ElementEventArgs*>(&args))
        return dynamic_cast<CEGUI::Window*>(elementArgs->element);
    return eventWindow(args);
}

MouseEventInfo mouseEventInfo(const CEGUI::EventArgs& args) {
    MouseEventInfo info;
    if (const auto* mouse = dynamic_cast<const CEGUI::MouseEventArgs*>(&args)) {
        info.x = mouse->position.d_x;
        info.y = mouse->position.d_y;
        info.dx = mouse->moveDelta.d_x;
        info.dy = mouse->moveDelta.d_y;
        info.wheel = mouse->wheelChange;
    }
    return info;
}

// The result 0 also stands for an event that carries no key data; keyEventCodePoint follows the
// same rule.
unsigned int keyEventScanCode(const CEGUI::EventArgs& args) {
    const auto* key = dynamic_cast<const CEGUI::KeyEventArgs*>(&args);
    return key ? static_cast<unsigned int>(key->scancode) : 0u;
}

unsigned int keyEventCodePoint(const CEGUI::EventArgs& args) {
    const auto* key = dynamic_cast<const CEGUI::KeyEventArgs*>(&args);
    return key ? static_cast<unsigned int>(key->codepoint) : 0u;
}

CEGUI::Vector2f windowToScreen(const CEGUI::Window* window, const CEGUI::UVector2& point) {
    // 0.8 has no window-to-screen conversion: the window's outer rectangle on the screen plus
    // the point taken against the window's pixel size, as 0.7 computed it.
    const CEGUI::Vector2f base = window->getUnclippedOuterRect().get().getPosition();
    // For a point at half the width plus 10 pixels, in a window 200 wide whose left edge is at 50,
    // x is 50 + 0.5 × 200 + 10 = 160. False turns off rounding to whole pixels.
    return base + CEGUI::CoordConverter::asAbsolute(point, window->getPixelSize(), false);
}

bool isButtonPushed(const CEGUI::Window* window) {
    const auto* button = dynamic_cast<const CEGUI::ButtonBase*>(window);
    return button && button->isPushed();
}

bool isButtonHovering(const CEGUI::Window* window) {
    const auto* button = dynamic_cast<const CEGUI::ButtonBase*>(window);
    return button && button->isHovering();
}

// ---- per frame and input -----------------------------------------------------------------------

namespace {

// Windows moved since the GUI was last drawn. A moved window is drawn at its new place from
// the geometry it has, without marking the GUI context dirty: CEGUI's global event of every
// element's move tells of it. The subscription lives in the running system's global event set
// (made again for a system started later).
struct Movimientos {
    // Starts as true so that the first frame counts as changed; the move handler raises it and
    // renderGUI lowers it.
    bool movida = true;
};

Movimientos& movimientos() {
    static Movimientos m;
    static const CEGUI::String evento = CEGUI::Element::EventNamespace + "/" + CEGUI::Element::EventMoved;
    CEGUI::GlobalEventSet* global = CEGUI::GlobalEventSet::getSingletonPtr();
    // This runs again and again, so it subscribes only if the current event set lacks the event;
    // otherwise handlers would pile up. A system started later has a fresh set, gets its own
    // subscription, and raises the flag because nothing of it has been drawn yet.
    if (global && !global->isEventPresent(evento)) {
        m.movida = true;
        global->subscribeEvent(evento, CEGUI::Event::Subscriber([](const CEGUI::EventArgs&) {
                                   movimientos().movida = true;
                                   // False leaves the event unhandled, as this handler only
                                   // watches.
                                   return false;
                               }));
    }
    return m;
}

}  // namespace

void renderGUI() {
    // Asking for the flag before drawing also makes sure the move subscription exists from the
    // first frame on.
    Movimientos& m = movimientos();
    CEGUI::System::getSingleton().renderAllGUIContexts();
    m.movida = false;
}

// The image is CEGUI's own object, lent and not copied, and is null when the cursor has no image.
CursorShown cursorShown() {
    const CEGUI::MouseCursor& cursor = context().getMouseCursor();
    const CEGUI::Vector2f position = cursor.getPosition();
    return {position.d_x, position.d_y, cursor.getImage(), cursor.isVisible()};
}

bool guiChangedSinceDrawn() {
    // Dirty: a window's look changed (alpha, text, a property, shown or hidden, a caching
    // surface's content), its geometry is rebuilt. Moved: drawn at its new place.
    return context().isDirty() || movimientos().movida;
}

void injectTimePulse(float seconds) {
    // Both calls are needed in 0.8: the system steps the animations, and the context passes the
    // elapsed time on to its windows.
    CEGUI::System::getSingleton().injectTimePulse(seconds);
    context().injectTimePulse(seconds);
}

bool injectMousePosition(float x, float y) { return context().injectMousePosition(x, y); }
bool injectMouseMove(float dx, float dy) { return context().injectMouseMove(dx, dy); }
bool injectMouseButtonDown(MouseButton button) { return context().injectMouseButtonDown(ceguiButton(button)); }
MouseButton mouseEventButton(const CEGUI::EventArgs& args) {
    const auto* mouse = dynamic_cast<const CEGUI::MouseEventArgs*>(&args);
    // Left is also the answer for an event without mouse data and for buttons not listed below, so
    // it does not prove that the left button was used.
    if (!mouse) return MouseButton::Left;
    switch (mouse->button) {
        case CEGUI::RightButton: return MouseButton::Right;
        case CEGUI::MiddleButton: return MouseButton::Middle;
        case CEGUI::X1Button: return MouseButton::X1;
        case CEGUI::X2Button: return MouseButton::X2;
        default: return MouseButton::Left;
    }
}

// Changes the image shown now; CEGUI sets it again from a window's own cursor, or the default,
// when the mouse passes into another window.
void setCurrentMouseCursor(const std::string& imageset, const std::string& image) {
    context().getMouseCursor().setImage(toCegui(imageset + "/" + image));
}

std::string currentMouseCursor() {
    const CEGUI::Image* image = context().getMouseCursor().getImage();
    return image ? imageReferenceOut(fromCegui(image->getName())) : std::string();
}

bool injectMouseButtonUp(MouseButton button) { return context().injectMouseButtonUp(ceguiButton(button)); }
bool injectMouseWheelChange(float delta) { return context().injectMouseWheelChange(delta); }
bool injectMouseLeaves() { return context().injectMouseLeaves(); }
// The number is cast, not translated, so callers must already use CEGUI's scan code numbering.
bool injectKeyDown(unsigned int scanCode) { return context().injectKeyDown(static_cast<CEGUI::Key::Scan>(scanCode)); }
bool injectKeyUp(unsigned int scanCode) { return context().injectKeyUp(static_cast<CEGUI::Key::Scan>(scanCode)); }
bool injectChar(unsigned int codePoint) { return context().injectChar(static_cast<CEGUI::String::value_type>(codePoint)); }

// ---- translations, pure ----------------------------------------------------------------------

std::string imageReferenceIn(const std::string& reference07) {
    static const std::string set = "set:";
    static const std::string image = " image:";
    if (reference07.compare(0, set.size(), set) != 0) return reference07;
    // In "set:Skin image:Hand" the split is found at index 8: the four characters from index 4
    // give "Skin", the rest from index 15 gives "Hand", and the result is "Skin/Hand".
    const std::size_t split = reference07.find(image, set.size());
    if (split == std::string::npos) return reference07;
    const std::string imageset = reference07.substr(set.size(), split - set.size());
    const std::string name = reference07.substr(split + image.size());
    // A blank in the set name or a missing image name means the value is no image reference, so it
    // is returned as it came.
    if (imageset.find(' ') != std::string::npos || name.empty()) return reference07;
    return imageset + "/" + name;
}

std::string imageReferenceOut(const std::string& reference08) {
    const std::size_t slash = reference08.find('/');
    // The first slash splits the name, so "Skin/Hand" gives "set:Skin image:Hand"; with no slash,
    // or one at either end, a part would be missing and the text stays as it is.
    if (slash == std::string::npos || slash == 0 || slash + 1 == reference08.size()) return reference08;
    // A blank is taken as a sign of ordinary text. An image name that contains one is therefore
    // returned in its 0.8 form.
    if (reference08.find(' ') != std::string::npos) return reference08;
    return "set:" + reference08.substr(0, slash) + " image:" + reference08.substr(slash + 1);
}

// Only references inside image tags are rewritten; a text that merely contains "set:" outside a
// tag is left alone.
std::string markupIn(const std::string& text07) { return rewriteImageTags(text07, imageReferenceIn); }

std::string markupOut(const std::string& text08) { return rewriteImageTags(text08, imageReferenceOut); }

}  // namespace cegui07
