// Notification, proxy, mediator and panel names are named constants of the catalogues
// (ScreenNames.h and one per subsystem), never string literals at the call: the game's sources
// are read as text, and a literal handed to a function that takes such a name, or listed as a
// mediator's notification interest, is refused with its file and line.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/SourceLiterals.h"

namespace {

using testing_support::SourceLiteral;

// The functions whose first argument is a notification, proxy, mediator or panel name: the
// facade's, the page manager's and the popup helpers'.
const std::set<std::string, std::less<>> kNameTakers = {
    "SendNotification", "RegisterCommand", "RemoveCommand", "HasCommand", "RetrieveProxy", "HasProxy",
    "RemoveProxy", "RetrieveMediator", "HasMediator", "RemoveMediator", "CreateProxy",
    // VUIMgr
    "Show", "Get", "Hide", "Close", "IsActive", "GetPanel", "SetPageData",
    // Util's popups
    "FindOrOpen",
};

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void TrimBack(std::string_view& s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
}

bool TakeSuffix(std::string_view& s, std::string_view tail) {
    if (s.size() < tail.size() || s.substr(s.size() - tail.size()) != tail) return false;
    s.remove_suffix(tail.size());
    TrimBack(s);
    return true;
}

// The function whose first argument the literal is, without its template arguments
// ("RetrieveProxy<MenuProxy>(" is RetrieveProxy); a std::string or std::string_view made of the
// literal counts as the literal. "" when the literal is no first argument.
std::string CalleeOf(const SourceLiteral& l) {
    std::string_view b = testing_support::TrimmedBefore(l);
    for (std::string_view wrapper : {"std::string(", "std::string{", "std::string_view(", "std::string_view{"})
        if (TakeSuffix(b, wrapper)) break;
    if (!TakeSuffix(b, "(")) return {};
    if (!b.empty() && b.back() == '>') {
        int depth = 0;
        while (!b.empty()) {
            const char c = b.back();
            b.remove_suffix(1);
            if (c == '>') ++depth;
            if (c == '<' && --depth == 0) break;
        }
        TrimBack(b);
    }
    std::size_t start = b.size();
    while (start > 0 && IsIdentifierChar(b[start - 1])) --start;
    return std::string(b.substr(start));
}

// Whether the literal is one of the names a ListNotificationInterests body returns.
bool IsListedInterest(const SourceLiteral& l) {
    const std::string_view b = testing_support::TrimmedBefore(l);
    const std::size_t at = b.rfind("ListNotificationInterests");
    if (at == std::string_view::npos) return false;
    // Between the name and the literal only the signature, "return", braces and earlier names.
    std::string rest(b.substr(at + std::string_view("ListNotificationInterests").size()));
    for (std::string_view word : {"const", "override", "final", "return", "std::vector<std::string>"})
        for (std::size_t p = rest.find(word); p != std::string::npos; p = rest.find(word)) rest.erase(p, word.size());
    for (char c : rest)
        if (!(std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '{' || c == ',' || c == '"'))
            return false;
    return true;
}

std::vector<SourceLiteral> BareNames(const std::vector<SourceLiteral>& literals) {
    std::vector<SourceLiteral> out;
    for (const SourceLiteral& l : literals)
        if (kNameTakers.count(CalleeOf(l)) || IsListedInterest(l)) out.push_back(l);
    return out;
}

std::vector<SourceLiteral> Read(const std::string& code) {
    std::vector<SourceLiteral> found;
    testing_support::ReadLiterals(code, "snippet", found);
    return found;
}

TEST(NameCatalogue, TheScanFindsNamesHandedOverAsLiteralsAndOnlyThose) {
    struct Case {
        const char* label;
        const char* code;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {"a notification", R"(SendNotification("ResumeBack");)", {"ResumeBack"}},
        {"through the facade, with a body", R"(facade->SendNotification( "SHOP_SHOW", engine::Value(1));)", {"SHOP_SHOW"}},
        {"a proxy by class", R"(f->RetrieveProxy<MenuProxy>("MenuProxy");)", {"MenuProxy"}},
        {"nested template arguments", R"(f->RetrieveMediator<Box<std::vector<int>>>("Box");)", {"Box"}},
        {"made a string first", R"(f->HasProxy(std::string("MenuProxy")); f->RemoveProxy(std::string_view{"X"});)",
         {"MenuProxy", "X"}},
        {"on the next line", "ui->Show(\n    \"UIShopPanel\", UIType::Fixed);", {"UIShopPanel"}},
        {"the page manager", R"(ui->Get("A"); ui->Hide("B"); ui->Close("C"); ui->IsActive("D"); ui->GetPanel<P>("E");)",
         {"A", "B", "C", "D", "E"}},
        {"a mediator's interests",
         R"(std::vector<std::string> ListNotificationInterests() const override { return {"ResumeBack", "BackToMenu"}; })",
         {"ResumeBack", "BackToMenu"}},
        {"interests defined out of the class",
         "std::vector<std::string> LoginMediator::ListNotificationInterests() const {\n    return {\"LOGIN_OK\"};\n}",
         {"LOGIN_OK"}},
        {"names from the catalogue", R"(SendNotification(kResumeBackNotification); ui->Show(kShopPanelName, t);)", {}},
        {"not the first argument", R"(Notify(kSdkQuitNotification, engine::Value("1")); FindOrOpen<P>(kPointPanelName, "ShowPointPanel");)",
         {}},
        {"a longer name", R"(MySendNotification("x"); LogGet("y"); obj.Shown("z");)", {}},
        {"prose and log lines", R"(// SendNotification("x")
            engine::LogError("[VUIMgr.Show] \"UIShopPanel\" is missing");)",
         {}},
        {"a name given to a constant", R"(inline constexpr std::string_view kShopShowNotification = "SHOP_SHOW";)", {}},
        {"after the interests", R"(ListNotificationInterests() const { return {kA}; } void F() { Log("x"); })", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> refused;
        for (const SourceLiteral& l : BareNames(Read(c.code))) refused.push_back(l.text);
        EXPECT_EQ(refused, c.refused);
    }
    const auto multiLine = BareNames(Read("int a;\n\n   ui->Close(\"UIShopPanel\");"));
    ASSERT_EQ(multiLine.size(), 1u);
    EXPECT_EQ(multiLine[0].line, 3);
}

TEST(NameCatalogue, NoNameIsALiteralInTheGamesSources) {
    const std::vector<SourceLiteral> literals = testing_support::GameSourceLiterals();
    ASSERT_GT(literals.size(), 100u) << "the sources were not found under " << testing_support::SourceDir();
    for (const SourceLiteral& l : BareNames(literals))
        ADD_FAILURE() << "src/" << l.file << ":" << l.line << ": \"" << l.text
                      << "\" is a bare name; name it in the subsystem's catalogue (e.g. ScreenNames.h)";
}

}  // namespace
