// Broken content: every problem of a file reported in one pass with its file, pointer,
// object and field, the file refused whole, and never a crash.
#include "TestTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace engine;
using namespace contenttest;

namespace {

// A small valid fighter-like template other cases instance or refer to.
const char* kBase = R"({"root": {"name": "Base", "components": [{"type": "TBody"}],
  "children": [{"name": "Foot", "components": [{"type": "TFoot"}, {"type": "TBody"}]}]}})";

// One row of the table below. The members are filled by position, so a new row has to give the
// name, then the files, then the wanted texts in this order.
struct BrokenCase {
    // Becomes the last part of the test's name through the generator at the bottom. GoogleTest
    // takes only letters, digits and underscores there, and two rows with the same name would
    // clash.
    const char* name;
    // Content path to file text. The text is a std::string so that it can hold a NUL byte, but
    // then the row has to give the length itself: {"objects": []} is 15 bytes, the NUL is byte 16
    // and "garbage" adds 7, hence the 23 in NulByteEndsNothing. Built from the bare literal, the
    // string would stop at the NUL and the case would test a valid file. Keep templates/base.json
    // out of the keys, since the test adds that file itself and expects it to stay good.
    std::map<std::string, std::string> files;
    // Substrings of the whole error text, looked up one by one. Their order is not checked, and an
    // extra message the row does not list goes unnoticed.
    std::vector<std::string> expected; // each must appear in the error text
};

// Wraps a comma-separated list of JSON objects into the text of a scene file. The argument is
// pasted in unchecked, which lets a row pass broken or odd entries such as a bare 7. An empty
// argument gives {"objects": []}, a scene with nothing in it.
std::string scene(const std::string& objects) {
    return R"({"objects": [)" + objects + "]}";
}

class ContentErrorsTest : public ::testing::TestWithParam<BrokenCase> {
protected:
    // Runs before each row, ahead of the load, because the rows name component types such as TBody
    // and TLinker as strings. Rows that run in one process call this again and again, so
    // registering has to bear repetition.
    void SetUp() override { registerTestTypes(); }
};

// Loads the good base template together with the files of one row, then checks three things: the
// load as a whole reports failure, each wanted text appears, and nothing from a faulty file can be
// looked up afterwards. The checks are EXPECTs, so one run shows each text that is missing and not
// just the first.
TEST_P(ContentErrorsTest, ReportsClearlyAndRefusesTheFile) {
    const BrokenCase& c = GetParam();
    MemorySource source;
    // Present in each row, both as something for instances and overrides to refer to and as the
    // witness that a broken neighbour does not take a good file down with it.
    source.add("templates/base.json", kBase);
    for (auto& [path, text] : c.files)
        source.add(path, text);
    Engine engine;
    ContentOptions options;
    // The index is the layer number: eight unnamed layers follow "Default", which puts "Player" at
    // 9. BadObjectProperties relies on that name, as its layer "Playr" has to bring up "Player" as
    // the suggestion.
    options.layerNames = {"Default", "", "", "", "", "", "", "", "", "Player"};
    ContentLibrary library(engine, options);
    // False as soon as one file has a problem, even though templates/base.json loads. A caller
    // that gets false may therefore still find usable content in the library.
    EXPECT_FALSE(library.load(source));
    std::string text = library.errors().text();
    // Rows with several faults in one file show that checking goes on after the first one.
    // WrongTypes puts ten bad values into a single TLinker and wants a message for each of the
    // ten.
    for (auto& want : c.expected)
        EXPECT_NE(text.find(want), std::string::npos) << "missing: " << want << "\nerrors:\n"
                                                      << text;
    // A file with problems is refused whole; the valid template stays usable.
    for (auto& [path, body] : c.files) {
        // A row may also hold files that are only there to be referred to, such as the empty scene
        // scenes/other.json. With no problem counted against them they may load, so the refusal
        // checks below would be wrong for them.
        if (library.errors().countFor(path) == 0)
            continue;
        // Both lookups run for each faulty path, whether it is a template or a scene. The one that
        // does not fit the kind of file passes trivially, which saves the table from having to say
        // which kind each file is.
        EXPECT_EQ(library.findTemplate(path), nullptr) << path;
        // Scenes are compared by path and not by name, because two files can share a name: in
        // SceneNumbers, scenes/more/a.json is refused for having the name of scenes/a.json. A
        // scene that only uses a refused template has a problem of its own and must be absent too,
        // as scenes/s.json is in the cycle through another file.
        for (auto& s : library.scenes())
            EXPECT_NE(s.path, path);
    }
    // The base file must survive the rows that misuse it as well, such as BadOverrides and
    // OverridesOutOfRange: a bad override belongs to the scene that wrote it and not to the
    // template.
    EXPECT_NE(library.findTemplate("templates/base.json"), nullptr);
}

// Messages give a position in two ways. Text that does not parse gets file:line:column; in
// MalformedJson the stray comma is on the third line, hence "scenes/s.json:3:". Text that parses
// gets file:/pointer, with array steps counted from 0, so /objects/1 is the second object. Ranges
// are checked at two levels: a speed of 1e39 does not fit a float at all, while a mass of 3e38
// fits but breaks the field's own limit of 1000.
const BrokenCase kCases[] = {
    {"MalformedJson",
     {{"scenes/s.json", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}"}},
     {"scenes/s.json:3:", "malformed JSON"}},
    {"TruncatedJson", {{"scenes/s.json", "{\"objects\": [{\"name\": \"A\""}}, {"scenes/s.json:1:"}},
    {"DuplicateKey",
     {{"scenes/s.json", scene(R"({"name": "A", "name": "B"})")}},
     {"scenes/s.json:/objects/0/name: the key \"name\" is written twice"}},
    {"TopLevelNotAnObject", {{"scenes/s.json", "[1, 2]"}}, {"expected an object at the top"}},
    {"TemplateWithoutRoot",
     {{"templates/t.json", R"({"objects": []})"}},
     {"unknown key \"objects\" in a template file", "a template file needs \"root\""}},
    {"UnknownComponentType",
     {{"scenes/s.json", scene(R"({"name": "A", "components": [{"type": "TBdy"}]})")}},
     {"scenes/s.json:/objects/0/components/0/type: object 'A': unknown component type \"TBdy\"; "
      "did you mean \"TBody\"?"}},
    {"UnknownField",
     {{"scenes/s.json",
       scene(R"({"name": "A", "components": [{"type": "TBody", "fields": {"mas": 2}}]})")}},
     {"/objects/0/components/0/fields/mas: object 'A': TBody.mas: unknown field of TBody; did "
      "you mean \"mass\"?"}},
    {"UnknownObjectKey",
     {{"scenes/s.json", scene(R"({"name": "A", "positon": [1, 2]})")}},
     {"/objects/0/positon", "did you mean \"position\"?"}},
    {"WrongTypes",
     {{"scenes/s.json", scene(R"({"name": "A", "components": [{"type": "TLinker", "fields": {
        "flag": 1, "count": 1.5, "speed": "fast", "dir": [1], "offset": [1, 2, 3, 4],
        "tint": [255, 0, 0], "label": 3, "mode": "Sprint", "weights": [1, "x"],
        "modes": "Walk"}}]})")}},
     {"TLinker.flag: expected true or false, got the number 1",
      "TLinker.count: expected a whole number (int), got the number 1.5",
      "TLinker.speed: expected a number (float), got the string \"fast\"",
      "TLinker.dir: expected [x, y], got an array of 1",
      "TLinker.offset: expected [x, y] or [x, y, z], got an array of 4",
      "TLinker.tint: expected a colour", "TLinker.label: expected a string",
      "TLinker.mode: expected one of 'Idle', 'Walk', 'Run', got the string \"Sprint\"",
      "/fields/weights/1: object 'A': TLinker.weights[1]: expected a number",
      "TLinker.modes: expected an array of enum values"}},
    {"NumbersOutOfRange",
     {{"scenes/s.json", scene(R"({"name": "A", "components": [{"type": "TLinker", "fields": {
        "count": 3000000000, "speed": 1e39}}]})")}},
     {"TLinker.count: out of range: expected from -2147483648 to 2147483647, got the number "
      "3000000000",
      "TLinker.speed: out of range: expected from -3.40282e+38 to 3.40282e+38, got the number "
      "1e+39"}},
    {"FieldsOutOfTheirRange",
     {{"scenes/s.json", scene(R"({"name": "A", "components": [{"type": "TBody", "fields":
        {"mass": 3e38}}]}, {"name": "B", "components": [{"type": "TBody", "fields": {"mass": -1}}]},
        {"name": "C", "components": [{"type": "TBody", "fields": {"mass": 0}},
        {"type": "TLinker", "fields": {"size": [1, 0]}}]})")}},
     {"scenes/s.json:/objects/0/components/0/fields/mass: object 'A': TBody.mass: out of range: "
      "expected more than 0 and at most 1000, got the number 3e+38",
      "/objects/1/components/0/fields/mass: object 'B': TBody.mass: out of range: expected "
      "more than 0 and at most 1000, got the number -1",
      "/objects/2/components/0/fields/mass: object 'C': TBody.mass: out of range",
      "/objects/2/components/1/fields/size/1: object 'C': TLinker.size: out of range: expected "
      "more than 0 and at most 100, got the number 0 for y"}},
    {"OverridesOutOfRange",
     {{"scenes/s.json", scene(R"({"instance": "templates/base.json", "overrides": {
        "Foot:TBody": {"mass": 1e30}, "Foot": {"scale": [1, 0]}}})")}},
     {"/objects/0/overrides/Foot:TBody/mass: object 'Base/Foot': TBody.mass: out of range",
      "/objects/0/overrides/Foot/scale/1: object 'Base/Foot': scale: out of range"}},
    {"TransformsOutOfRange",
     {{"scenes/s.json",
       scene(R"({"name": "A", "scale": [0, 1]}, {"name": "B", "scale": [1, 2, 1e9]},
        {"name": "C", "position": [1e9, 0]}, {"name": "D", "rotation": 1e30})")}},
     {"/objects/0/scale/0: object 'A': scale: out of range: expected a size from 0.001 to 1000 "
      "(negative mirrors), got the number 0 for x",
      "/objects/1/scale/2: object 'B': scale: out of range",
      "/objects/2/position/0: object 'C': position: out of range: expected from -10000 to 10000, "
      "got the number 1000000000.0 for x",
      "/objects/3/rotation: object 'D': rotation: out of range: expected from -36000 to 36000"}},
    {"AssetPathsLeavingTheAssetsFolder",
     {{"scenes/s.json", scene(R"({"name": "A", "components": [
        {"type": "TLinker", "fields": {"image": "../secret.png"}},
        {"type": "TLinker", "fields": {"image": "/etc/secret.png"}},
        {"type": "TLinker", "fields": {"image": "C:/secret.png"}},
        {"type": "TLinker", "fields": {"image": "sprites\\secret.png"}},
        {"type": "TLinker", "fields": {"image": "sprites/ok.png"}}]})")}},
     {"/objects/0/components/0/fields/image: object 'A': TLinker.image: bad asset path "
      "\"../secret.png\": the path leaves the content folder",
      "/components/1/fields/image: object 'A': TLinker.image: bad asset path \"/etc/secret.png\": "
      "absolute paths are not allowed",
      "/components/2/fields/image: object 'A': TLinker.image: bad asset path \"C:/secret.png\": "
      "asset paths cannot hold ':'",
      "/components/3/fields/image: object 'A': TLinker.image: bad asset path"}},
    {"NulByteEndsNothing",
     {{"scenes/s.json", std::string("{\"objects\": []}\0garbage", 23)},
      {"templates/n.json", std::string("123\0", 4)}},
     {"scenes/s.json:1:16: the file holds a NUL byte (binary data?); content files are UTF-8 "
      "text",
      "templates/n.json:1:4: the file holds a NUL byte"}},
    {"EmptyFiles",
     {{"scenes/s.json", "\xEF\xBB\xBF"}, {"scenes/t.json", " \n"}, {"scenes/u.json", "\xEF\xBB{}"}},
     {"scenes/s.json: the file is empty (it holds only a UTF-8 byte-order mark)",
      "scenes/t.json: the file is empty; expected a JSON object",
      "scenes/u.json: the file starts with a broken or UTF-16 byte-order mark"}},
    {"RawBytesAreShownEscaped",
     {{"scenes/s.json", scene(R"({"name": "A", "\u001b[2J": 1})")},
      {"scenes/t.json", "{\"objects\": [{\"name\": \"B\xff\"}]}"}},
     {"scenes/s.json:/objects/0/\\x1B[2J: unknown key \"\\x1B[2J\" in an object",
      "scenes/t.json:1:25: malformed JSON: invalid string: ill-formed UTF-8 byte; last read: "
      "'\"B\\xFF'"}},
    {"BadObjectProperties",
     {{"scenes/s.json",
       scene(R"({"name": "A/B", "layer": 40, "tag": "", "active": "yes", "rotation": null},
                {"name": "C", "layer": "Playr", "scale": "big"}, {"tag": "x"}, 7)")}},
     {"/objects/0/name: name: object names cannot hold '/' or ':'",
      "/objects/0/layer: layer: expected a layer number from 0 to 31 or a layer name",
      "/objects/0/tag", "/objects/0/active", "/objects/0/rotation",
      "/objects/1/layer: object 'C': layer:", "did you mean \"Player\"?", "/objects/1/scale",
      "/objects/2: name: every object needs a \"name\"",
      "/objects/3: expected an object (a scene object or a template instance)"}},
    {"ReferencesPointingNowhere",
     {{"scenes/s.json", scene(R"({"name": "A", "components": [{"type": "TLinker", "fields": {
        "target": "A/Nope", "body": "B", "list": ["A", "Missing"]}}]},
        {"name": "B", "components": [{"type": "TFoot"}]})")}},
     {"TLinker.target: the reference \"A/Nope\" points nowhere: no object named 'Nope' under 'A'",
      "TLinker.body: the reference \"B\": 'B' has no TBody (it has 'TFoot')",
      "/fields/list/1: object 'A': TLinker.list[1]: the reference \"Missing\" points nowhere"}},
    {"ReferenceOfTheWrongComponentType",
     {{"scenes/s.json", scene(R"({"name": "A", "components": [{"type": "TLinker", "fields": {
        "body": "A/Leg:TFoot", "foot": "A/Leg:TFoot[1]", "target": "A/Leg:TFoot"}}],
        "children": [{"name": "Leg", "components": [{"type": "TFoot"}]}]})")}},
     {"TLinker.body: the reference \"A/Leg:TFoot\": wrong component type: the field takes a "
      "TBody, not a TFoot",
      "TLinker.foot: the reference \"A/Leg:TFoot[1]\": 'A/Leg' has 1 of TFoot, not 2",
      "TLinker.target: an object reference names an object, not a component"}},
    {"AmbiguousReference",
     {{"scenes/s.json", scene(R"({"name": "A", "components": [{"type": "TLinker", "fields": {
        "target": "W"}}]}, {"name": "W"}, {"name": "W"})")}},
     {"the path is ambiguous: 2 objects named 'W' at the top"}},
    {"InstanceIncludesItself",
     {{"templates/self.json", R"({"root": {"instance": "templates/self.json"}})"}},
     {"templates/self.json:/root/instance: the template instance includes itself: "
      "templates/self.json -> templates/self.json"}},
    {"InstanceCycleThroughAnotherFile",
     {{"templates/a.json",
       R"({"root": {"name": "A", "children": [{"instance": "templates/b.json"}]}})"},
      {"templates/b.json",
       R"({"root": {"name": "B", "children": [{"instance": "templates/a.json"}]}})"},
      {"scenes/s.json", scene(R"({"instance": "templates/a.json"})")}},
     {"includes itself: templates/a.json -> templates/b.json -> templates/a.json",
      "templates/a.json:/root/children/0/instance: object 'A': the template "
      "\"templates/b.json\" has problems",
      "scenes/s.json:/objects/0/instance: the template \"templates/a.json\" has problems"}},
    {"PathsLeavingTheContentFolder",
     {{"scenes/s.json", scene(R"({"instance": "../secret.json"}, {"instance": "/etc/passwd.json"},
        {"instance": "templates/./base.json"}, {"instance": "templates\\base.json"},
        {"name": "A", "components": [{"type": "TLinker", "fields": {"prefab": {"template": "levels/../../x.json"}}}]})")}},
     {"/objects/0/instance: bad template path \"../secret.json\": the path leaves the content "
      "folder",
      "/objects/1/instance: bad template path \"/etc/passwd.json\": absolute paths are not allowed",
      "/objects/2/instance", "'.' step", "/objects/3/instance", "not '\\'",
      "/objects/4/components/0/fields/prefab/template"}},
    {"MissingAndWrongTemplateFiles",
     {{"scenes/other.json", scene("")},
      {"scenes/s.json",
       scene(R"({"instance": "templates/missing.json"}, {"instance": "scenes/other.json"},
        {"name": "A", "components": [{"type": "TLinker", "fields": {"prefab": {"template": "templates/gone.json"},
         "foot": {"template": "templates/base.json"}}}]})")}},
     {"templates/missing.json: cannot read the file: no such file",
      "scenes/s.json:/objects/0/instance: the template \"templates/missing.json\" has problems",
      "\"scenes/other.json\" is not a template file",
      "scenes/s.json:/objects/2/components/0/fields/prefab: object 'A': TLinker.prefab: the "
      "template "
      "\"templates/gone.json\" cannot be loaded",
      "TLinker.foot: the root of \"templates/base.json\" has no component of the field's type"}},
    {"BadOverrides",
     {{"scenes/s.json", scene(R"({"instance": "templates/base.json", "overrides": {
        "Fot": {"name": "X"}, "Foot:TBody": {"mas": 1}, "Foot:TLinker": {}, "Foot": {"colour": 1},
        "Foot:TBody[3]": {}, "": {"name": "Y"}}})")}},
     {"override of \"Fot\": no object named 'Fot' under 'Base'; did you mean 'Foot'?",
      "object 'Base/Foot': TBody.mas: unknown field", "'Base/Foot' has no TLinker",
      "unknown key \"colour\" in an object override", "'Base/Foot' has 1 of TBody, not 4",
      "set the instance root's name and transform on the instance itself"}},
    {"SceneNumbers",
     {{"scenes/a.json", R"({"number": 1, "objects": []})"},
      {"scenes/b.json", R"({"number": 1, "objects": []})"},
      {"scenes/c.json", R"({"number": 150, "objects": []})"},
      {"scenes/more/a.json", R"({"objects": []})"}},
     {"scenes/b.json:/number: scene number 1 is also the number of scenes/a.json",
      "scenes/c.json:/number: expected a scene number from 0 to 99",
      "scenes/more/a.json: the scene name 'a' is also the name of scenes/a.json"}},
    {"NestedTooDeep",
     {{"scenes/s.json",
       [] {
           // The innermost object. The loop wraps it 70 times, so the result is 71 objects deep
           // with L70 outside, well past the limit of 64. Each wrap adds two JSON levels, an
           // object and its children array, which puts L0 at JSON level 143 once the scene's own
           // two are counted. That stays under the 200 of the next row, so it is the object limit
           // that is reported here. A much larger count would hit the other limit instead.
           std::string s = R"({"name": "L0"})";
           // The first raw string ends right after the L, since )" closes it. The quote that ends
           // the name is therefore the first character of the next raw string.
           for (int i = 1; i <= 70; ++i)
               s = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + s + "]}";
           // The lambda is called on the spot, while the table is being initialised, so the row
           // stores the finished text.
           return scene(s);
       }()}},
     {"objects are nested more than 64 levels deep"}},
    {"JsonNestedTooDeep",
     {{"scenes/s.json", std::string(300, '[') + std::string(300, ']')}},
     {"nested more than 200 levels deep"}},
};

// Makes one test per row, named like
// Broken/ContentErrorsTest.ReportsClearlyAndRefusesTheFile/MalformedJson, so that a single row can
// be picked with a filter. Without the naming function the rows would only be numbered.
INSTANTIATE_TEST_SUITE_P(Broken, ContentErrorsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What an editor adds is not a problem: a UTF-8 byte-order mark, and lines and columns of
// later problems count as the editor shows them (after the mark).
TEST(ContentText, AByteOrderMarkIsAcceptedAndNotCounted) {
    // A plain TEST has no fixture to do this, so the types are registered here.
    registerTestTypes();
    MemorySource source;
    // The hex escape ends at the brace because a brace is not a hex digit. Text starting with a
    // letter from a to f would be swallowed into the last escape and would need a split literal.
    source.add("scenes/s.json", "\xEF\xBB\xBF{\"objects\": [{\"name\": \"A\"}]}");
    // The closing brace where a value or ] should stand is the 14th character after the mark: 12
    // for {"objects": with its space, one for the bracket, then the brace. Were the three bytes of
    // the mark counted, the message would say column 17.
    source.add("scenes/t.json", "\xEF\xBB\xBF{\"objects\": [}");
    Engine engine;
    ContentLibrary library(engine);
    // False because of scenes/t.json alone. The two checks that follow make sure the mark itself
    // did not add a problem to the good file.
    EXPECT_FALSE(library.load(source));
    EXPECT_EQ(library.errors().countFor("scenes/s.json"), 0u) << library.errors().text();
    // Scenes are looked up by name, here the file name without folder and extension, while
    // templates are looked up by their full path.
    EXPECT_NE(library.findScene("s"), nullptr);
    EXPECT_NE(library.errors().text().find("scenes/t.json:1:14: malformed JSON"), std::string::npos)
        << library.errors().text();
}

// No byte of a broken file reaches the terminal as it is.
TEST(ContentText, PrintableEscapesControlsInvisibleMarksAndBrokenUtf8) {
    // Well-formed text passes unchanged, including the two-byte ê, and quotes are left as they
    // are.
    EXPECT_EQ(printable("Tête \"ok\""), "Tête \"ok\"");
    // Newline and tab get their short forms, other control bytes \x and two capital hex digits.
    // The escape character is replaced but the "[31m" after it stays, as those are ordinary
    // characters that do nothing on their own.
    EXPECT_EQ(printable("a\x1b[31mb\n\t\x7f"), "a\\x1B[31mb\\n\\t\\x7F");
    // 0xFF cannot occur in UTF-8 at all, and 0xC3 opens a two-byte sequence whose second byte is
    // missing at the end of the string. The check for following bytes must not run past the end.
    EXPECT_EQ(printable("\xff\xc3"), "\\xFF\\xC3"); // broken, cut short
    // Valid UTF-8 for U+009B, which some terminals take as the start of a control sequence, so
    // being well formed is not enough to be shown as is. The literal is in two pieces because the
    // 2 is a hex digit and would otherwise become part of the escape.
    EXPECT_EQ(printable("\xc2\x9b"
                        "2J"),
              "\\xC2\\x9B2J");                                 // C1 control
    EXPECT_EQ(printable("\xEF\xBB\xBFx"), "\\xEF\\xBB\\xBFx"); // byte-order mark
    // Three bytes that would decode to 0x2F, the slash, which has to be written in one byte. The
    // sequence is rejected as a whole, and each of its bytes is escaped.
    EXPECT_EQ(printable("\xe0\x80\xaf"), "\\xE0\\x80\\xAF");   // overlong
    // The length of 3 keeps the NUL inside the string. In the result \x00 is the escaped byte and
    // the b after it is the plain letter.
    EXPECT_EQ(printable(std::string("a\0b", 3)), "a\\x00b");
}

// An unknown clip is a problem only when the resolver knows every clip.
class Clips : public ClipResolver {
public:
    explicit Clips(bool complete) : complete_(complete) {}
    const AudioClip* resolve(std::string_view name) const override {
        return name == "hit" ? reinterpret_cast<const AudioClip*>(&marker_) : nullptr;
    }
    // Decides what a null from resolve means: with true the name is wrong and becomes an error,
    // with false the clip may just not be known here and the load goes on.
    bool complete() const override { return complete_; }
    const AudioClip* hit() const { return reinterpret_cast<const AudioClip*>(&marker_); }

private:
    bool complete_;
    // A member, so the address handed out belongs to this resolver and is valid only as long as
    // the resolver lives.
    int marker_ = 0;
};

TEST(ContentClips, UnknownNamesAreErrorsOnlyWithACompleteResolver) {
    registerTestTypes();
    MemorySource source;
    // The second name is misspelled on purpose. Both components sit in one template, so the good
    // name is resolved in the same load that meets the bad one.
    source.add("templates/t.json", R"({"root": {"name": "T", "components": [
        {"type": "TLinker", "fields": {"clip": "hit"}},
        {"type": "TLinker", "fields": {"clip": "hti"}}]}})");
    for (bool complete : {false, true}) {
        Engine engine;
        // Declared before the library, which gets its address through the options. Locals are
        // destroyed in reverse order, so the resolver outlives the library.
        Clips clips(complete);
        ContentOptions options;
        options.clips = &clips;
        ContentLibrary library(engine, options);
        // The same file loads with the incomplete resolver and is refused with the complete one,
        // hence the negation.
        EXPECT_EQ(library.load(source), !complete) << library.errors().text();
        if (complete) {
            EXPECT_NE(library.errors().text().find(
                          "templates/t.json:/root/components/1/fields/clip: object 'T': "
                          "TLinker.clip: expected the name of a known audio clip"),
                      std::string::npos)
                << library.errors().text();
            // The refused file leaves no template to look into, so the checks below are for the
            // incomplete resolver only.
            continue;
        }
        std::vector<TLinker*> linkers;
        library.findTemplate("templates/t.json")->getComponents(linkers);
        // Must stop the test on a mismatch, since the next lines index the vector.
        ASSERT_EQ(linkers.size(), 2u);
        EXPECT_EQ(linkers[0]->clip.name, "hit");
        EXPECT_EQ(linkers[0]->clip.clip, clips.hit());
        // The unresolved name is kept next to the null clip, so what the file asked for is not
        // lost.
        EXPECT_EQ(linkers[1]->clip.name, "hti");
        EXPECT_EQ(linkers[1]->clip.clip, nullptr);
    }
}

} // namespace
