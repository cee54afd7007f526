#pragma once
// What every screen is made with:
//
//  - RegisterScreen<Page, Mediator, Proxy>(registry, kXxxPanelName) registers the panel's page
//    view, mediator and proxy classes in one call and records which classes the panel has, so
//    that the page manager or a test can ask (FindScreen).
//  - A page view names its widget fields once in its property table (JOINERY_FIELDS, in
//    engine/core/Properties.h); the panel template binds them by those names.
//  - ClickTable: a mediator's rows of "button field → handler", bound through
//    MethodExtend::BindUIClick, so every button of the page keeps its press feedback and the one
//    dispatcher; the table's dispatcher dies with the table (a mediator's member), so a click
//    after the mediator has gone is dropped.
//  - Notification, proxy and panel names come from the catalogues (ScreenNames.h and the one of
//    each subsystem), never as literals at the call.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/mvc/Facade.h"
#include "engine/mvc/Mediator.h"
#include "engine/mvc/Proxy.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventData.h"
#include "framework/util/MethodExtendWidget.h"

namespace game {

// Registration ------------------------------------------------------------------------------------

// The classes of one panel, by their registered names ("" for a mediator or proxy it has not).
struct ScreenClasses {
    std::string panelName;
    std::string pageView;
    std::string mediator;
    std::string proxy;
};

// The screens of one registry, in registration order (Registry::Table<ScreenTable>()).
class ScreenTable {
public:
    // A panel recorded before is refused with an error line; the first record stands.
    bool Add(ScreenClasses screen);
    const ScreenClasses* Find(std::string_view panelName) const;
    const std::vector<ScreenClasses>& screens() const { return screens_; }

private:
    std::vector<ScreenClasses> screens_;
};

// The classes registered for the panel, in `registry` or else the current one; null for a panel
// that was not registered as a screen.
const ScreenClasses* FindScreen(std::string_view panelName, const engine::Registry* registry = nullptr);

// Registers the page view (a component with its property table), the mediator (made by class
// name from a screen's MediatorClassRef) and the proxy, each under its kTypeName, and records
// them under the panel name; leave ScreenMediator or ScreenProxy void for a panel without one.
// False, and nothing recorded, when a class's name was taken (the registry logs each refusal) or
// the panel was recorded before.
template <class Page, class ScreenMediator = void, class ScreenProxy = void>
bool RegisterScreen(engine::Registry& registry, std::string_view panelName) {
    static_assert(std::is_base_of_v<engine::Component, Page>, "a page view is a component");
    ScreenClasses screen{std::string(panelName), std::string(Page::kTypeName), {}, {}};
    bool registered = registry.RegisterComponent<Page>();
    if constexpr (!std::is_void_v<ScreenMediator>) {
        static_assert(std::is_base_of_v<engine::mvc::Mediator, ScreenMediator>, "a screen's mediator is a Mediator");
        screen.mediator = std::string(ScreenMediator::kTypeName);
        registered = engine::mvc::RegisterMediatorClass<ScreenMediator>(registry) && registered;
    }
    if constexpr (!std::is_void_v<ScreenProxy>) {
        static_assert(std::is_base_of_v<engine::mvc::Proxy, ScreenProxy>, "a screen's proxy is a Proxy");
        screen.proxy = std::string(ScreenProxy::kTypeName);
        registered = engine::mvc::RegisterProxyClass<ScreenProxy>(registry) && registered;
    }
    return registered && registry.State<ScreenTable>().Add(std::move(screen));
}

// Clicks ------------------------------------------------------------------------------------------

namespace detail {
// Whether one of the page's button fields (single or listed) holds the button: a row naming a
// field that the page's property table leaves out would never be bound.
bool PageListsButton(const engine::Component& page, const engine::ui::Button& button);
void LogUnlistedButton(const engine::Component& page, const engine::ui::Button& button);
}  // namespace detail

// The click table of a page view Page, handled by Handler (a screen's mediator, or the panel's
// own controller):
//
//   ClickTable<UIDialogPage, DialogPageMediator> clicks_{
//       {&UIDialogPage::btn_ok, &DialogPageMediator::OnOk},
//       {&UIDialogPage::btn_close, &DialogPageMediator::OnClose}};
//   ...  clicks_.Bind(*page_, *this);   // in OnRegister
//
// A handler takes nothing, the pressed button, or (for a list of buttons) the pressed button's
// index in the list. The first row holding the pressed button runs; a press on a button of the
// page that no row names does nothing. While a mediator's handler runs the facade's entry keeps
// the mediator alive, so a handler may close its own panel (which removes the mediator).
template <class Page, class Handler>
class ClickTable {
public:
    using Button = engine::ui::Button;

    class Row {
    public:
        Row(engine::Ref<Button> Page::*button, void (Handler::*onClick)()) : button_(button), plain_(onClick) {}
        Row(engine::Ref<Button> Page::*button, void (Handler::*onClick)(Button&)) : button_(button), pressed_(onClick) {}
        Row(std::vector<engine::Ref<Button>> Page::*buttons, void (Handler::*onClick)(int index))
            : buttons_(buttons), indexed_(onClick) {}

    private:
        friend class ClickTable;
        engine::Ref<Button> Page::*button_ = nullptr;
        std::vector<engine::Ref<Button>> Page::*buttons_ = nullptr;
        void (Handler::*plain_)() = nullptr;
        void (Handler::*pressed_)(Button&) = nullptr;
        void (Handler::*indexed_)(int) = nullptr;
    };

    ClickTable(std::initializer_list<Row> rows) : rows_(rows) {}
    ClickTable(const ClickTable&) = delete;
    ClickTable& operator=(const ClickTable&) = delete;

    // Gives every button of the page the table's dispatcher (replacing what a binding before gave
    // them) and, with `monitor`, press feedback. A row whose button is set but not among the
    // page's listed fields is logged: it could never run.
    void Bind(Page& page, Handler& handler, bool monitor = true) {
        page_ = engine::Ref<Page>(&page);
        handler_ = &handler;
        for (const Row& row : rows_)
            if (row.button_)
                if (const engine::Ref<Button>& button = page.*row.button_;
                    button && !detail::PageListsButton(page, *button))
                    detail::LogUnlistedButton(page, *button);
        MethodExtend::BindUIClick(
            page, *owner_, [this](engine::ui::PointerEventData& e) {
                if (e.pointerPress) Dispatch(*e.pointerPress);
            },
            monitor);
    }

    // Clicks are dispatched no more (the press feedback stays with the buttons).
    void Unbind() {
        owner_ = std::make_unique<engine::Object>();
        page_ = {};
        handler_ = nullptr;
    }

private:
    void Dispatch(const engine::GameObject& pressed) {
        if (!page_ || !handler_) return;
        Page& page = *page_;
        for (const Row& row : rows_) {
            if (row.button_) {
                const engine::Ref<Button>& button = page.*row.button_;
                if (button && &button->gameObject() == &pressed) return Run(row, *handler_, *button, -1);
                continue;
            }
            const std::vector<engine::Ref<Button>>& buttons = page.*row.buttons_;
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i] && &buttons[i]->gameObject() == &pressed)
                    return Run(row, *handler_, *buttons[i], static_cast<int>(i));
        }
    }

    // Touches nothing of the table: the handler may take the table away with its mediator.
    static void Run(Row row, Handler& handler, Button& button, int index) {
        [[maybe_unused]] const std::shared_ptr<engine::mvc::Mediator> keepAlive = KeepAlive(handler);
        if (row.plain_)
            (handler.*row.plain_)();
        else if (row.pressed_)
            (handler.*row.pressed_)(button);
        else if (row.indexed_)
            (handler.*row.indexed_)(index);
    }

    static std::shared_ptr<engine::mvc::Mediator> KeepAlive(Handler& handler) {
        if constexpr (std::is_base_of_v<engine::mvc::Mediator, Handler>) {
            engine::mvc::Facade* facade = handler.facade();
            return facade ? facade->RetrieveMediator(handler.MediatorName()) : nullptr;
        } else {
            return nullptr;
        }
    }

    std::vector<Row> rows_;
    // The dispatcher's owner: it goes with the table, and with it every binding the table made.
    std::unique_ptr<engine::Object> owner_ = std::make_unique<engine::Object>();
    engine::Ref<Page> page_;
    Handler* handler_ = nullptr;
};

}  // namespace game
