#pragma once
// What the tests of the online screens share: the scripted service in the
// network's place, typing into a named box, pressing a named control, and
// the message boxes shown, read back as their text keys.
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "ScriptedService.h"
#include "toolkit/EditBox.h"

namespace nmtest {

class OnlineScreenTest : public ScreenTest {
protected:
    using Endpoint = nm::net::Endpoint;

    OnlineScreenTest() = default;
    explicit OnlineScreenTest(std::unique_ptr<nm::KeyValueStore> store) : ScreenTest(std::move(store)) {}

    // Focuses the named edit box with a tap, types the text into it and
    // leaves it, without Enter (which submits the form).
    void typeInto(const char* box, const std::string& text) {
        auto node = drive().findByName(box);
        ASSERT_NE(node, nullptr) << box;
        drive().tap(*node);
        drive().type(text);
        if (auto* edit = dynamic_cast<tk::EditBox*>(node.get())) edit->endEditing();
        drive().frame();
    }
    void press(const char* name) {
        auto node = drive().findByName(name);
        ASSERT_NE(node, nullptr) << name;
        drive().tap(*node);
    }
    // The service answers, and the screen sees it at the next frame.
    void reply(Endpoint endpoint, const std::string& text) {
        m_service.answer(endpoint, text);
        drive().frame();
    }
    // The text keys of the message boxes shown so far, in order.
    std::vector<std::string> shownKeys() {
        static const char* const kKeys[] = {"wsup",  "wsFWarn", "wlFWarn", "wInter", "wBaC",     "wBaF",
                                            "wResC", "wResF",   "wConnect", "wNotSaved",
                                            "wChatWait", "wChatRefused", "wPassTwice"};
        std::vector<std::string> keys;
        for (const tk::ShownMessage& m : drive().messages()) {
            std::string key = "?" + m.text;
            for (const char* k : kKeys)
                if (m.text == nm::LocalizedString(ctx(), k)) key = k;
            keys.push_back(key);
        }
        return keys;
    }
    void dismissMessages() {
        while (ctx().messages().isShowing()) ctx().messages().dismiss();
        drive().frame();
    }

    ScriptedService m_service{ctx().http()};
};

}  // namespace nmtest
