#pragma once
// The shared panels headless: a screen fixture with the framework's seams set as the layers above
// set them: the panels' labels read from the real text table in English, no button sound, and
// the back key's bottom entry asking the quit question.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/json/JsonText.h"
#include "framework/screens/UtilPopup.h"
#include "framework/startup/UIDialogPage.h"
#include "support/ScreenFixture.h"

namespace panel_test {

class PanelFixture : public testing_support::ScreenFixture {
protected:
    explicit PanelFixture(bool withPanels = true) : ScreenFixture(withPanels) {
        // Headless: the button sound "a01" would need the generated audio bundle.
        game::GameSettingData::SetSoundFlag(false);
        if (withPanels) InstallEnglishTexts();
        game::UIDialogPage::BindNativeEscape();
    }

    // The labels as the game shows them with English chosen (the data layer's lookup reads the
    // same table).
    void InstallEnglishTexts() {
        auto bundle = context->bundles().Load("share/runtime");
        ASSERT_TRUE(bundle);
        auto table = bundle->LoadAsset<engine::TextAsset>("analysis");
        ASSERT_TRUE(table);
        auto parsed = engine::ParseJson(table->text(), "analysis");
        ASSERT_TRUE(parsed);
        texts = *parsed;
        game::GameSettingData::SetLanguage("English");
        game::GameConfigs::Get().analysisConfig = texts;
    }

    std::string English(std::string_view key) const {
        auto row = texts.find(key);
        return row == texts.end() ? "<missing " + std::string(key) + ">" : (*row)["english"].get<std::string>();
    }

    engine::Json texts;
};

}  // namespace panel_test
