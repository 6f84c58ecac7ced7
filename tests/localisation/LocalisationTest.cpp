// Localisation: choosing the language, file versions, dotted lookups, unreadable files, formatting, the text
// lookup component, the start-up step, and the shipped language files.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/Zandor.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Text.h"
#include "localisation/CompositeFormat.h"
#include "localisation/LocalisationManager.h"
#include "localisation/LocalisedLanguage.h"
#include "localisation/TextExtensions.h"
#include "localisation/TextManager.h"
#include "localisation/UITextLookup.h"
#include "tests/core/StartUpFixture.h"

using ZDLocalisation::CompositeFormat;
using ZDLocalisation::LocalisationManager;
using ZDLocalisation::LocalisedLanguage;
using ZDLocalisation::TextManager;

namespace {

// What a lookup answers for a key it cannot resolve. It differs from the empty text the facade
// gives when no service is installed, so the tests can tell the two apart.
constexpr const char* NOT_FOUND = "-KEY NOT FOUND-";

/// Language files by id, served under their resource paths.
struct Files {
    std::map<std::string, std::string> byId;
    // Paths are noted even when no file answers them, which lets a test check what was asked for
    // and not only what was found.
    std::vector<std::string> reads;  // resource paths asked for, in order
    // The returned loader keeps a pointer to this object, so the files must outlive every manager
    // built on them. Entries added to the map later are seen too.
    LocalisationManager::TextLoader Loader() {
        return [this](const std::string& path) -> std::optional<std::string> {
            reads.push_back(path);
            // Each id is turned into its path by the manager's own rule and compared, so the tests
            // do not repeat how a path is put together.
            for (const auto& [id, text] : byId)
                if (LocalisationManager::ResourcePath(id) == path) return text;
            return std::nullopt;
        };
    }
};

// The text goes in as raw JSON, neither quoted nor escaped, so callers pass a whole object. The
// locale is quoted here and may differ from the id the file is served under.
std::string File(const std::string& locale, int version, const std::string& text) {
    return R"({"version": )" + std::to_string(version) + R"(, "locale": ")" + locale + R"(", "text": )" + text + "}";
}

}  // namespace

// The exact id is tried first, then the part before the underscore, then English. With these files
// "pt_BR" ends at "pt", while "zh_Hans" finds neither itself nor "zh" and ends at "en".
TEST(LocalisationLanguage, ChoosesTheDeviceLanguageOrItsBaseOrEnglish) {
    Files files;
    files.byId["en"] = File("en", 1, R"({"Generic": {"GameName": "Bonkaroo"}})");
    files.byId["pt"] = File("pt", 1, R"({"Generic": {"GameName": "Bonkarú"}})");
    files.byId["zh_Hant"] = File("zh_Hant", 1, R"({"Generic": {"GameName": "砰砰"}})");
    struct Case {
        const char* device;
        const char* chosen;
        const char* name;
    };
    const Case cases[] = {
        {"pt_BR", "pt", "Bonkarú"},      // only "pt" and "en" ship: the base language
        {"pt", "pt", "Bonkarú"},
        {"zh_Hant", "zh_Hant", "砰砰"},  // an exact file wins over the base
        {"zh_Hans", "en", "Bonkaroo"},   // neither "zh_Hans" nor "zh": English
        {"de_DE", "en", "Bonkaroo"},
        {"", "en", "Bonkaroo"},
        {"_pt", "en", "Bonkaroo"},       // "_" at the start is no separator
        {"../en", "en", "Bonkaroo"},     // never a path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // A fresh manager for each case, so that a language loaded by an earlier device cannot be
        // found without its file being read.
        LocalisationManager manager(files.Loader());
        manager.SetLanguage(c.device);
        EXPECT_EQ(manager.GetCurrentLanguageID(), c.chosen);
        ASSERT_TRUE(manager.GetCurrentLanguage());
        EXPECT_EQ(manager.GetCurrentLanguage()->GetID(), c.chosen);
        EXPECT_EQ(manager.GetString("Generic.GameName"), c.name);
    }
    // The reads of all cases are checked together: an id such as "../en" has to be turned away
    // before the loader is asked, not merely fail to find a file.
    for (const std::string& path : files.reads) EXPECT_EQ(path.find(".."), std::string::npos) << path;
}

TEST(LocalisationLanguage, FileRegistersUnderItsLocaleAndOnlyAHigherVersionReplaces) {
    struct Case {
        int first, second;
        bool replaced;
    };
    // Equal versions are the edge: 1 after 1 keeps the first file, and only a strictly higher
    // number replaces it.
    for (const Case& c : {Case{1, 1, false}, Case{2, 1, false}, Case{1, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        Files files;
        files.byId["en"] = File("en", c.first, R"({"Word": "first"})");
        files.byId["en_update"] = File("en", c.second, R"({"Word": "second"})");  // another file, same locale
        LocalisationManager manager(files.Loader());
        EXPECT_TRUE(manager.ReadLanguageFile("en"));
        // The result tells whether the file was taken, so a readable file that is not newer also
        // answers false.
        EXPECT_EQ(manager.ReadLanguageFile("en_update"), c.replaced);
        // The id only serves to find the file. The language is registered under the locale written
        // inside it, so no language named after the file appears.
        EXPECT_FALSE(manager.DoLanguageExist("en_update"));
        manager.SetLanguage("en");
        EXPECT_EQ(manager.GetString("Word"), c.replaced ? "second" : "first");
        EXPECT_EQ(manager.GetCurrentVersion(), c.replaced ? c.second : c.first);
    }
}

// Each part of the key but the last must name a group, and the last must name a string. Every
// other outcome gives the same fallback, so a caller cannot tell a missing key from one of the
// wrong kind.
TEST(LocalisationLanguage, DottedLookupNeedsGroupsThenAString) {
    Files files;
    files.byId["en"] = File("en", 1, R"({
        "Generic": {"GameName": "Bonkaroo", "Deep": {"Er": "deeper"}},
        "Tips": ["one", "two", 3],
        "Count": 3, "Flag": true, "Nothing": null,
        "Top": "level"})");
    LocalisationManager manager(files.Loader());
    EXPECT_EQ(manager.GetString("Generic.GameName"), NOT_FOUND) << "no language before SetLanguage";
    manager.SetLanguage("en");
    const std::pair<const char*, const char*> cases[] = {
        {"Generic.GameName", "Bonkaroo"},
        {"Generic.Deep.Er", "deeper"},
        {"Top", "level"},
        {"Generic", NOT_FOUND},                 // a group where a string is needed
        {"Generic.GameName.Extra", NOT_FOUND},  // a string where a group is needed
        {"Generic.Missing", NOT_FOUND},
        {"Tips", NOT_FOUND},                    // arrays are not strings
        {"Count", NOT_FOUND},                   // other kinds are skipped
        {"Flag", NOT_FOUND},
        {"Nothing", NOT_FOUND},
        {"", NOT_FOUND},
        {"Generic.", NOT_FOUND},
        {".Top", NOT_FOUND},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(manager.GetString(key), expected) << key;
    // The cast picks the pointer form of the lookup. A null key has to be caught before it becomes
    // a std::string, which may not be built from null.
    EXPECT_EQ(manager.GetString(static_cast<const char*>(nullptr)), NOT_FOUND);
    ASSERT_TRUE(manager.GetArray("Tips"));
    // The number 3 in the list is left out while the two strings around it keep their order, so
    // the array can be shorter than the one in the file.
    EXPECT_EQ(*manager.GetArray("Tips"), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(manager.GetArray("Top"));
}

// An empty name is a real step of the path. ".play" means the group "" and then "play", which is a
// different string from the top-level "play", so a leading dot must not be stripped.
TEST(LocalisationLanguage, EveryListedKeyFindsItsStringAlsoUnderAGroupWithNoName) {
    std::string error;
    const auto language = LocalisedLanguage::FromJson(
        R"({"version": 1, "locale": "en", "text": {"": {"play": "Play", "": {"x": "deep"}}, "play": "Top"}})", error);
    ASSERT_TRUE(language) << error;
    // The keys come in sorted order, not in the order of the file, where ".play" stands before
    // "..x". The comparison between languages further down relies on a steady order.
    EXPECT_EQ(language->StringKeys(), (std::vector<std::string>{"..x", ".play", "play"}));
    for (const std::string& key : language->StringKeys()) EXPECT_TRUE(language->FindString(key)) << key;
    EXPECT_EQ(*language->FindString(".play"), "Play");
    EXPECT_EQ(*language->FindString("play"), "Top");
}

TEST(LocalisationLanguage, UnreadableFilesAreSkippedAndEnglishIsTheLastResort) {
    Files files;
    files.byId["en"] = File("en", 1, R"({"Word": "english"})");
    const std::pair<const char*, std::string> bad[] = {
        {"fr", "this is not JSON"},
        {"de", R"(["a", "list"])"},
        {"it", R"({"locale": "it", "text": {}})"},                       // no version
        {"es", R"({"version": 1.5, "locale": "es", "text": {}})"},       // not an integer
        {"nl", R"({"version": 1, "locale": 7, "text": {}})"},            // locale not a text
        {"pl", R"({"version": 1, "locale": "pl", "text": "words"})"},    // text not an object
        {"sv", R"({"version": 99999999999, "locale": "sv", "text": {}})"},  // version too large
    };
    // Each bad file is tried both directly and as the device language. The read answers false, and
    // choosing that language falls through to English as if the file did not exist.
    for (const auto& [id, text] : bad) {
        SCOPED_TRACE(id);
        files.byId[id] = text;
        LocalisationManager manager(files.Loader());
        EXPECT_FALSE(manager.ReadLanguageFile(id));
        manager.SetLanguage(id);
        EXPECT_EQ(manager.GetCurrentLanguageID(), "en");
        EXPECT_EQ(manager.GetString("Word"), "english");
    }
    // Without even an English file nothing is current and every lookup answers the fallback.
    Files none;
    LocalisationManager empty(none.Loader());
    empty.SetLanguage("fr_FR");
    // The id says "en" even though nothing was loaded, so code that needs a usable language has to
    // check the language itself and not its id.
    EXPECT_EQ(empty.GetCurrentLanguageID(), "en");
    EXPECT_FALSE(empty.GetCurrentLanguage());
    EXPECT_EQ(empty.GetString("Word"), NOT_FOUND);
    EXPECT_EQ(empty.GetCurrentVersion(), 0);
}

// Arguments arrive as text and are treated as numbers only when a numeric format asks for it.
// Index 1 with N0 turns "1234567.891" into 1,234,568, while "abc" passes through unchanged.
TEST(LocalisationFormat, CompositeFormatting) {
    const std::vector<std::string> args = {"7", "1234567.891", "Bonkaroo", "-0.004", "abc", "0.125"};
    const std::pair<const char*, const char*> cases[] = {
        {"Level {0}", "Level 7"},
        {"{2} says {0}{0}", "Bonkaroo says 77"},
        {"{{0}} {0}", "{0} 7"},
        {"{0,4}|{0,-4}|", "   7|7   |"},
        {"{2,3}", "Bonkaroo"},
        {"{1:N0}", "1,234,568"},
        {"{1:N}", "1,234,567.89"},
        {"{1:F1}", "1234567.9"},
        {"{0:D3}", "007"},
        {"{1:D3}", "1234567.891"},   // D is for integers only
        {"{1:#,##0}", "1,234,568"},
        {"${1:#,##0.00}", "$1,234,567.89"},
        {"{0:0#}s", "07s"},
        {"{0:00.0}", "07.0"},
        {"{5:0.00}", "0.13"},        // half away from zero on the exact digits
        {"{5:0%}", "13%"},
        {"{3:0.00}", "0.00"},        // a negative that rounds to zero loses its sign
        {"{4:#,##0}", "abc"},        // not a number: the format is ignored
        {"{0:X}", "7"},              // unknown standard specifier: unchanged
        {"{0:'n' 0}", "n 7"},
        {"", ""},
    };
    for (const auto& [format, expected] : cases) {
        // Starts at the opposite of the expected value, so a call that never writes the flag fails
        // the check.
        bool ok = false;
        EXPECT_EQ(CompositeFormat::Format(format, args, &ok), expected) << format;
        EXPECT_TRUE(ok) << format;
    }
    // One bad item spoils the whole text: it comes back exactly as given, with the flag false.
    // With six arguments the last index is 5, which makes {6} the first one out of range.
    for (const char* malformed : {"{0", "0}", "{6}", "{-1}", "{x}", "{}", "{0,}", "{0,abc}", "{0,5000}", "}{"}) {
        bool ok = true;
        EXPECT_EQ(CompositeFormat::Format(malformed, args, &ok), malformed);
        EXPECT_FALSE(ok) << malformed;
    }
    EXPECT_EQ(CompositeFormat::Format("{0} and {1}", {"one"}), "{0} and {1}");
}

// ---- the service through the locator ----

namespace {

class LocalisationServiceTest : public BonkTest::StartUpFixture {
protected:
    // The language is chosen before the service is handed to the locator, so the first lookup
    // through the facade already finds its text. The locator gets a plain pointer and the fixture
    // stays the owner.
    void Install(const std::string& device) {
        m_files.byId["en"] = File("en", 1, R"({"Generic": {"GameName": "Bonkaroo"}, "ClapperBoard": {"Level": "Level {0}"},
                                               "Two": "{0} of {1}"})");
        m_files.byId["fr"] = File("fr", 1, R"({"Generic": {"GameName": "Bonkarou"}, "ClapperBoard": {"Level": "Niveau {0}"}})");
        m_text = std::make_unique<TextManager>(m_files.Loader());
        m_text->InitializeInGame(device);
        ZDCore::Umbrella::Instance().InitialiseLocalisationUmbrella(m_text.get());
    }
    // Declared before the text manager and so destroyed after it, because the manager's loader
    // points back into these files.
    Files m_files;
    std::unique_ptr<TextManager> m_text;
};

/// Counts OnTextLocalised.
struct CountingDelegate : ZDLocalisation::UITextLookup::IDelegate {
    int calls = 0;
    void OnTextLocalised() override { ++calls; }
};

}  // namespace

TEST_F(LocalisationServiceTest, FacadeLooksUpAndFormats) {
    EXPECT_EQ(Zandor::GetLocalisedText("Generic.GameName"), "") << "no service yet: the empty text";
    Install("fr_FR");
    EXPECT_EQ(Zandor::GetLocalisedText("Generic.GameName"), "Bonkarou");
    EXPECT_EQ(Zandor::GetLocalisedText("ClapperBoard.Level", {"12"}), "Niveau 12");
    EXPECT_EQ(Zandor::GetLocalisedText("Missing"), NOT_FOUND);
    EXPECT_EQ(m_text->Format("ClapperBoard.Level", {"3"}), "Niveau 3");
}

// With one argument for two places, not even {0} is filled in. The reader sees the raw text rather
// than a half-finished sentence.
TEST_F(LocalisationServiceTest, FormatWithTooFewArgumentsShowsTheTextUnformatted) {
    Install("en");
    EXPECT_EQ(Zandor::GetLocalisedText("Two", {"1", "2"}), "1 of 2");
    EXPECT_EQ(Zandor::GetLocalisedText("Two", {"1"}), "{0} of {1}");
}

TEST_F(LocalisationServiceTest, TextLookupUpdatesOncePerKey) {
    Install("en");
    Engine::GameObject* object = Engine::GameObject::Create("Label");
    auto* text = object->AddComponent<Engine::Text>();
    // A text set by hand marks the label, so that any later lookup shows up as a change.
    text->SetText("built-in");
    auto* lookup = object->AddComponent<ZDLocalisation::UITextLookup>("Generic.GameName");
    EXPECT_EQ(text->text(), "Bonkaroo") << "looked up when it comes alive";
    CountingDelegate delegate;
    // Attached after the first lookup has run, so the count starts at 0 and covers only the key
    // changes below.
    lookup->SetDelegate(&delegate);

    text->SetText("changed by hand");
    lookup->SetText("Generic.GameName");
    lookup->SetText("Generic.GameName");
    EXPECT_EQ(text->text(), "changed by hand") << "the same key is not looked up again";
    EXPECT_EQ(delegate.calls, 0);

    // A new key replaces the text and notifies once, and its repetition does neither. The place
    // {0} stays visible because this component passes no arguments.
    lookup->SetText("ClapperBoard.Level");
    lookup->SetText("ClapperBoard.Level");
    EXPECT_EQ(text->text(), "Level {0}");
    EXPECT_EQ(delegate.calls, 1);
    // Only the latest key is remembered, so going back to an earlier one is a change again and is
    // looked up and announced.
    lookup->SetText("Generic.GameName");
    EXPECT_EQ(text->text(), "Bonkaroo");
    EXPECT_EQ(delegate.calls, 2);
    // The delegate is a local that dies before the label does, so it is detached to leave no
    // dangling pointer behind.
    lookup->SetDelegate(nullptr);
}

// A lookup that finds no service must not mark its key as done. Otherwise the same key given again
// after the service arrives would be skipped and the built-in text would stay.
TEST_F(LocalisationServiceTest, TextLookupKeepsItsTextWithoutTheService) {
    Engine::GameObject* object = Engine::GameObject::Create("Label");
    auto* text = object->AddComponent<Engine::Text>();
    text->SetText("built-in");
    auto* lookup = object->AddComponent<ZDLocalisation::UITextLookup>("Generic.GameName");
    EXPECT_EQ(text->text(), "built-in");
    Install("en");
    lookup->SetText("Generic.GameName");
    EXPECT_EQ(text->text(), "Bonkaroo") << "the key was never looked up, so it is looked up now";
}

TEST(LocalisationText, SetTextAlphaCapsAtOneAndKeepsTheColour) {
    Engine::Text text;
    text.SetColor({0.2f, 0.4f, 0.6f, 0.5f});
    ZDLocalisation::TextExtensions::SetTextAlpha(text, 3.f);
    EXPECT_FLOAT_EQ(text.color().a, 1.f);
    // The value replaces the alpha and is not multiplied into it: after the capped 1 it becomes
    // exactly 0.25, and the other three channels stay as they were set.
    ZDLocalisation::TextExtensions::SetTextAlpha(text, 0.25f);
    EXPECT_FLOAT_EQ(text.color().a, 0.25f);
    EXPECT_FLOAT_EQ(text.color().r, 0.2f);
    EXPECT_FLOAT_EQ(text.color().g, 0.4f);
    EXPECT_FLOAT_EQ(text.color().b, 0.6f);
}

// ---- start-up and the shipped files ----

class LocalisationStartUpTest : public BonkTest::StartUpFixture {};

TEST_F(LocalisationStartUpTest, StartUpPicksTheDeviceLanguageFromTheShippedFiles) {
    // Set before the scene is built, since start-up reads the locale while it runs. Both the
    // region and the encoding after the dot have to fall away to arrive at "de".
    Platform::DeviceLocation::SetLocaleOverride("de_AT.UTF-8");
    BuildMainScene();
    auto* localisation = ZDCore::Umbrella::Instance().Localisation();
    ASSERT_TRUE(localisation && localisation->GetTextManager());
    EXPECT_EQ(localisation->GetTextManager()->GetLocalisationManager()->GetCurrentLanguageID(), "de");
    EXPECT_EQ(Zandor::GetLocalisedText("ClapperBoard.Level", {"4"}), "Stufe 4");
    EXPECT_EQ(Zandor::GetLocalisedText("Smashables.lighthouse"), "Leuchtturm");
}

namespace {

/// The highest "{n" index a text uses, or -1.
int HighestIndex(const std::string& text) {
    // A number counts only when a comma, a colon or a closing brace follows it, so aligned and
    // formatted items are found too: "{0} of {1:N0}" gives 1. It is static so that the pattern is
    // compiled once.
    static const std::regex item(R"(\{(\d+)[,:}])");
    int highest = -1;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it)
        highest = std::max(highest, std::stoi((*it)[1].str()));
    return highest;
}

}  // namespace

TEST(LocalisationShipped, EveryLanguageHasEveryKeyTheGameUses) {
    // Built without a loader of its own, so this manager reads the shipped files rather than texts
    // made up here.
    LocalisationManager manager;
    ASSERT_TRUE(manager.ReadLanguageFile("en"));
    auto en = manager.GetLanguage("en");
    const std::vector<std::string> keys = en->StringKeys();
    // The keys the kit and the game look up by name.
    const std::set<std::string> required = {
        "Generic.GameName", "Generic.DoubleButton", "Generic.TripleButton", "ClapperBoard.Level",
        "ClapperBoard.Bonus", "ObjectDestroyed.ObjectHit_0", "ObjectDestroyed.ObjectHit_1",
        "ObjectDestroyed.ObjectHit_2", "ObjectDestroyed.ObjectHit_3", "ObjectDestroyed.ObjectHit_4",
        "UpgradeButtons.Max", "PopupNoConnection.NoAdToShow", "SettingsScreen.EmailRecipient",
        "SettingsScreen.EmailSubject", "SettingsScreen.EmailBody", "RattngWidget.Title", "RattngWidget.PleaseRate",
        "RattngWidget.HighPrize", "RattngWidget.Low", "RattngWidget.Rate", "RattngWidget.Feedback",
        "Feedback.EmailRecipient", "Feedback.EmailSubject", "Feedback.EmailBody", "Smashables.chest"};
    for (const std::string& key : required) EXPECT_TRUE(en->FindString(key)) << key;

    // Every localisation key named by the shipped settings, and every object of its progression.
    auto settings = Engine::Resources::LoadText("Configs/GameSettings");
    ASSERT_TRUE(settings);
    // Matches only values made of letters and dots, so a title written out with spaces is not
    // taken for a key. The raw string needs its own delimiter because the pattern itself contains
    // a closing bracket followed by a quote.
    static const std::regex settingsKey(R"re("(?:title|message)": "([A-Za-z.]+)")re");
    static const std::regex clientId(R"re("(smashable|droppable)ClientID": "([a-z_]+)")re");
    int named = 0;
    for (auto it = std::sregex_iterator(settings->begin(), settings->end(), settingsKey); it != std::sregex_iterator();
         ++it, ++named)
        EXPECT_TRUE(en->FindString((*it)[1].str())) << (*it)[1].str();
    for (auto it = std::sregex_iterator(settings->begin(), settings->end(), clientId); it != std::sregex_iterator();
         ++it, ++named) {
        // The kind of object selects the group: a smashableClientID of "crate" has to exist as
        // "Smashables.crate".
        const std::string key = std::string((*it)[1].str() == "smashable" ? "Smashables." : "Droppables.") + (*it)[2].str();
        EXPECT_TRUE(en->FindString(key)) << key;
    }
    // Guards against patterns that stop matching, for example after a change in how the settings
    // are written. Without it both loops would run zero times and the test would pass without
    // checking anything.
    EXPECT_GT(named, 20);

    for (const char* id : {"fr", "de"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(manager.ReadLanguageFile(id));
        auto language = manager.GetLanguage(id);
        // The lists must be equal, so a key that English lacks fails just as a missing one does.
        EXPECT_EQ(language->StringKeys(), keys) << "the same keys as English";
        for (const std::string& key : keys) {
            const std::string& translated = *language->FindString(key);
            const int used = HighestIndex(translated);
            // A translation may leave a place out but not use a higher index than English. The
            // game passes arguments for the English text, and a missing argument would show the
            // whole text unformatted.
            EXPECT_LE(used, HighestIndex(*en->FindString(key))) << key << ": " << translated;
            bool ok = false;
            // Ten arguments cover the indices 0 to 9, so a failure here points to broken syntax
            // such as a stray brace.
            CompositeFormat::Format(translated, std::vector<std::string>(10, "1"), &ok);
            EXPECT_TRUE(ok) << key << ": " << translated;
        }
    }
}
