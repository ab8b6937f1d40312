// Data objects of templates the reader does not know: read by their structure in every encoding and
// kept out of the objects handed out; template names in another letter case; and the broken forms
// of such objects, refused with their reasons.
#include <cstring>

#include "xfile_test_support.h"
#include "xfile_writer.h"

namespace zentu::test {
namespace {

class XFileUnknown : public XFileTest {
 protected:
  // Opens the bytes and returns the dump of every object, or "open failed: " with the HRESULT in
  // decimal. A failed open therefore shows up as a mismatch against a reference dump instead of
  // stopping the test.
  std::string dumpOf(const std::vector<uint8_t>& bytes) {
    Ref<IDirectXFileEnumObject> e;
    HRESULT hr = open(bytes, e);
    return SUCCEEDED(hr) ? dumpAll(e.Get()) : "open failed: " + std::to_string(hr);
  }
};

// One byte form of a scene; the name is streamed into each expectation so a failure shows which
// encoding broke.
struct Encoded {
  const char* name;
  std::vector<uint8_t> bytes;
};

// Turns one text scene into six inputs: the text itself, its two binary conversions (32 and 64),
// and a compressed copy of each. Three of the compressX calls pass 200 and binary 32 uses the
// default, so more than one compressX setting is exercised.
std::vector<Encoded> everyEncoding(const std::string& text) {
  std::vector<uint8_t> binary32 = textToBinary(text, 32);
  std::vector<uint8_t> binary64 = textToBinary(text, 64);
  return {{"text", bytesOf(text)},
          {"binary 32", binary32},
          {"binary 64", binary64},
          {"compressed text", compressX(bytesOf(text), 200)},
          {"compressed binary 32", compressX(binary32)},
          {"compressed binary 64", compressX(binary64, 200)}};
}

TEST_F(XFileUnknown, ObjectsOfUnknownTemplatesReadAsIfAbsentInEveryEncoding) {
  // The reference is the scene without its unknown objects (false). Every encoding of the scene
  // with them (true) must dump exactly the same.
  const std::string reference = dumpOf(bytesOf(unknownObjectsScene(false)));
  ASSERT_EQ(reference.find("<error>"), std::string::npos) << reference;
  // The reference must contain a resolved reference, so a scene that failed to build cannot make
  // the comparison pass by being empty on both sides.
  ASSERT_NE(reference.find("-> Blue = Blue"), std::string::npos) << reference;
  for (const Encoded& c : everyEncoding(unknownObjectsScene(true))) {
    // Cleared per encoding so that a refusal left by the previous encoding is not blamed on this
    // one.
    ClearLastRefusal();
    EXPECT_EQ(dumpOf(c.bytes), reference) << c.name;
    EXPECT_EQ(LastRefusal(), Refusal::None) << c.name;
  }
}

TEST_F(XFileUnknown, ObjectsInsideUnknownOnesAreNeitherHandedOutNorFoundByName) {
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(open(unknownObjectsScene(true), e), S_OK);
  Ref<IDirectXFileData> found;
  // "Hidden" and "Notes" live inside unknown objects and stay invisible to lookup by name, while
  // "Quad", a known object, is still found.
  EXPECT_EQ(e->GetDataObjectByName("Hidden", found.Put()), DXFILEERR_NOTFOUND);
  EXPECT_EQ(e->GetDataObjectByName("Notes", found.Put()), DXFILEERR_NOTFOUND);
  EXPECT_EQ(e->GetDataObjectByName("Quad", found.Put()), S_OK);
  // A reference to an unknown object stays unresolved.
  ASSERT_EQ(open("xof 0303txt 0032\nTeapot Pot { 1; }\nFrame { { Pot } }\n", e), S_OK);
  EXPECT_NE(dumpAll(e.Get()).find("-> Pot unresolved"), std::string::npos);
}

TEST_F(XFileUnknown, TemplateNamesMatchRegardlessOfCaseWhenNoneMatchesExactly) {
  Ref<IDirectXFileEnumObject> e;
  // Both the nested TextureFileName and the top-level TEXTUREFILENAME differ in case from the
  // standard template name. Both must still resolve to its GUID, whose Data1 appears in the dump.
  ASSERT_EQ(open("xof 0303txt 0032\nMaterial M { 1.0; 1.0; 1.0; 1.0;; 2.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;;\n"
                 "  TextureFileName { \"skin.png\"; } }\n"
                 "TEXTUREFILENAME { \"loud.png\"; }\n",
                 e),
            S_OK);
  const std::string dump = dumpAll(e.Get());
  // The two leading spaces mark the first texture as the Material's child; the second is a
  // top-level object.
  EXPECT_NE(dump.find("  a42790e1  \"skin.png\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("a42790e1  \"loud.png\""), std::string::npos) << dump;

  // An exact name wins over one in another case, whichever was declared first.
  const char* exact =
      "xof 0303txt 0032\n"
      "template TextureFileName { <CCCCCCCC-0000-0000-0000-0000000000A1> DWORD n; }\n"
      "TextureFileName { 5; }\nTextureFilename { \"a.png\"; }\n";
  ASSERT_EQ(open(exact, e), S_OK);
  Ref<IDirectXFileData> declared, standard;
  ASSERT_EQ(e->GetNextDataObject(declared.Put()), S_OK);
  ASSERT_EQ(e->GetNextDataObject(standard.Put()), S_OK);
  const GUID* type = nullptr;
  ASSERT_EQ(declared->GetType(&type), S_OK);
  EXPECT_EQ(type->Data1, 0xCCCCCCCCu);
  ASSERT_EQ(standard->GetType(&type), S_OK);
  EXPECT_EQ(*type, TID_D3DRMTextureFilename);
}

TEST_F(XFileUnknown, TemplatesDeclaredInTheFileAreUsedAndChecked) {
  const std::string declared =
      "xof 0303txt 0032\n"
      "template Pair { <CCCCCCCC-0000-0000-0000-0000000000A2> DWORD a; FLOAT b; }\n";
  // Pair is DWORD then FLOAT, so the data is 8 bytes in every encoding: 7 at offset 0 and 0.5 at
  // offset 4.
  for (const Encoded& c : everyEncoding(declared + "Pair P { 7; 0.5; }\n")) {
    Ref<IDirectXFileEnumObject> e;
    ASSERT_EQ(open(c.bytes, e), S_OK) << c.name;
    Ref<IDirectXFileData> pair;
    ASSERT_EQ(e->GetNextDataObject(pair.Put()), S_OK) << c.name;
    DWORD size = 0;
    void* data = nullptr;
    ASSERT_EQ(pair->GetData(nullptr, &size, &data), S_OK);
    ASSERT_EQ(size, 8u) << c.name;
    EXPECT_EQ(at<DWORD>(data, 0), 7u);
    EXPECT_EQ(at<float>(data, 4), 0.5f);
  }
  // A template declared again replaces the first declaration.
  Ref<IDirectXFileEnumObject> twice;
  ASSERT_EQ(
      open(declared + "template Pair { <CCCCCCCC-0000-0000-0000-0000000000A3> DWORD a; }\nPair { 9; }\n",
           twice),
      S_OK);
  Ref<IDirectXFileData> single;
  ASSERT_EQ(twice->GetNextDataObject(single.Put()), S_OK);
  const GUID* type = nullptr;
  ASSERT_EQ(single->GetType(&type), S_OK);
  // Data4[7] is the last byte of the GUID, A3 in the second declaration. The object thus took the
  // type of the declaration read last, and its single DWORD fits that one.
  EXPECT_EQ(type->Data4[7], 0xA3);
  // With the first declaration alone, Pair needs both a DWORD and a FLOAT; an object giving only
  // one value is refused as an unexpected token in every encoding.
  for (const Encoded& c : everyEncoding(declared + "Pair P { 7; }\n")) {
    Ref<IDirectXFileEnumObject> e;
    ClearLastRefusal();
    EXPECT_EQ(open(c.bytes, e), DXFILEERR_PARSEERROR) << c.name;
    EXPECT_EQ(LastRefusal(), Refusal::XUnexpectedToken) << c.name;
  }
}

// Skipping an object checks its syntax and every limit the reader has, in text and in binary.
TEST_F(XFileUnknown, BrokenUnknownObjectsFailWithTheirReasons) {
  // Builds depth nested objects and then their closing braces; nested(2) is "Layer { 1; Layer { 1;
  // } } ".
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "Layer { 1; ";
    for (int i = 0; i < depth; ++i) s += "} ";
    return s;
  };
  struct Case {
    const char* name;
    std::string body;
    HRESULT expected;
    Refusal reason;
    // textOnly cases run only as text; the others run both as text and as the 32 binary conversion
    // of the same text.
    bool textOnly;
  };
  const Case cases[] = {
      {"unbalanced braces", "AnimTicksPerSecond { 4800;", DXFILEERR_PARSEERROR, Refusal::XUnexpectedEnd,
       false},
      {"unbalanced inside a mesh",
       "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3; 0,1,2;; DeclData { 1; ",
       DXFILEERR_PARSEERROR, Refusal::XUnexpectedEnd, false},
      {"a stray closing brace", "Frame { Hint { 1; } } }", DXFILEERR_PARSEERROR, Refusal::XUnexpectedToken,
       false},
      {"a bad character", "Hint { 1; @ }", DXFILEERR_PARSEERROR, Refusal::XBadCharacter, true},
      {"a malformed number", "Hint { 1; 2x; }", DXFILEERR_PARSEERROR, Refusal::XBadNumber, true},
      {"an unclosed string", "Hint { \"open; }", DXFILEERR_PARSEERROR, Refusal::XUnclosedString, true},
      {"a GUID among the values", "Hint { 1; <BBBBBBBB-0000-0000-0000-000000000001> }", DXFILEERR_PARSEERROR,
       Refusal::XUnexpectedToken, false},
      {"a template inside", "Hint { template T { } }", DXFILEERR_PARSEERROR, Refusal::XUnexpectedToken,
       false},
      {"an empty reference", "Hint { { } }", DXFILEERR_PARSEERROR, Refusal::XBadReference, false},
      {"a nested object without a body", "Hint { Inner 1; }", DXFILEERR_PARSEERROR, Refusal::XUnexpectedToken,
       false},
      {"nested too deep", nested(65), DXFILEERR_PARSEERROR, Refusal::XTooDeep, false},
      {"a name too long", "Hint { Inner " + std::string(1025, 'n') + " { } }", DXFILEERR_PARSEERROR,
       Refusal::XNameTooLong, false},
      {"a string too long", "Hint { \"" + std::string(64 * 1024 + 1, 's') + "\"; }", DXFILEERR_PARSEERROR,
       Refusal::XStringTooLong, false},
      {"a known object inside with wrong data", "Hint { Vector { 1.0; 2.0; } }", DXFILEERR_PARSEERROR,
       Refusal::XUnexpectedToken, false},
      {"inside a closed template", "Vector { 1.0; 2.0; 3.0; Hint { } }", DXFILEERR_BADOBJECT,
       Refusal::XChildNotAllowed, false},
      {"outside a restriction", "MeshMaterialList { 0; 0; Hint { } }", DXFILEERR_BADOBJECT,
       Refusal::XChildNotAllowed, false},
  };
  for (const Case& c : cases) {
    std::string text = "xof 0303txt 0032\n" + c.body + "\n";
    for (int binary = 0; binary < (c.textOnly ? 1 : 2); ++binary) {
      SCOPED_TRACE(std::string(c.name) + (binary ? ", binary" : ", text"));
      Ref<IDirectXFileEnumObject> e;
      ClearLastRefusal();
      EXPECT_EQ(open(binary ? textToBinary(text, 32) : bytesOf(text), e), c.expected);
      EXPECT_EQ(LastRefusal(), c.reason);
      // A refused open must leave no enumerator behind.
      EXPECT_FALSE(e);
    }
  }
  // As deep as frames may nest.
  Ref<IDirectXFileEnumObject> e;
  // 64 levels opens while 65 above is refused as too deep, so the limit sits exactly between them.
  EXPECT_EQ(open("xof 0303txt 0032\n" + nested(64), e), S_OK);

  // A binary list inside an unknown object that claims more values than the file holds.
  std::vector<uint8_t> binary = textToBinary("xof 0303txt 0032\nHint { 1, 2, 3; }\n", 32);
  // 28 = the 16-byte header, then 10 bytes of the name "Hint" (2-byte token, 4-byte length, 4
  // characters), then the 2-byte '{' token.
  size_t list = 16 + 2 + 4 + 4 + 2;  // name token, then '{', then the list token
  ASSERT_EQ(binary[list], 6);
  // Overwrites the first byte of the count that follows the 2-byte list token. The list then
  // claims far more values than the 3 the file holds.
  binary[list + 2] = 0xFF;
  ClearLastRefusal();
  EXPECT_EQ(open(binary, e), DXFILEERR_PARSEERROR);
  EXPECT_EQ(LastRefusal(), Refusal::XBinPastEnd);
}

// ZENTU_DEBUG=1 prints one line per refusal naming the file, the reason and the place.
TEST_F(XFileUnknown, RefusalsOfANamedFileNameTheFileReasonAndLine) {
  std::string path = ::testing::TempDir() + "xfile_unknown_refusal.x";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("xof 0303txt 0032\nFrame {\n  Hint { 1;\n    \"unclosed; }\n}\n", f);
    std::fclose(f);
  }
  std::vector<std::string> lines;
  // Collects each refusal line. It is reset to empty before asserting, so no later code writes
  // into the local vector.
  SetRefusalSink([&lines](const std::string& line) { lines.push_back(line); });
  Ref<IDirectXFileEnumObject> e;
  EXPECT_EQ(reader_->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, e.Put()),
            DXFILEERR_PARSEERROR);
  // Read from memory, so the line names "memory" and places the refusal at the byte where the data
  // stop, which equals the size.
  std::vector<uint8_t> broken = textToBinary("xof 0303txt 0032\nHint { 1; ", 32);
  EXPECT_EQ(open(broken, e), DXFILEERR_PARSEERROR);
  SetRefusalSink({});
  std::remove(path.c_str());
  // One line per refused open, in the order they were refused.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], path + ": a string without its closing quote (line 4)");
  EXPECT_EQ(lines[1], "memory: the data end inside an object or a template (byte " +
                          std::to_string(broken.size()) + ")");
}

}  // namespace
}  // namespace zentu::test
