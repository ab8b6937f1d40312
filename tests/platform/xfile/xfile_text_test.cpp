// The text encoding: the packed GetData layout, children in file order, references, names, ids,
// separators as exporters write them, and the error codes of malformed files.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "xfile_test_support.h"

namespace zentu::test {
namespace {

// Adds helpers that walk a file object by object, so tests can reach a specific member by
// position.
class XFileText : public XFileTest {
 protected:
  // The next top-level object of `e`.
  void next(IDirectXFileEnumObject* e, Ref<IDirectXFileData>& d) {
    // Fills d through Put with the next top-level data object and requires S_OK.
    ASSERT_EQ(e->GetNextDataObject(d.Put()), S_OK);
  }

  // The next child of `parent` as a data object (or null when it is something else).
  void child(IDirectXFileData* parent, Ref<IDirectXFileData>& d,
             Ref<IDirectXFileDataReference>* ref = nullptr) {
    Ref<IDirectXFileObject> o;
    // Requires that another child exists. Running past the last child fails here.
    ASSERT_EQ(parent->GetNextObject(o.Put()), S_OK);
    // A child that is not a data object must answer with exactly E_NOINTERFACE. The caller must
    // then have passed ref, which receives the reference interface instead.
    HRESULT hr = o->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(d.Put()));
    if (FAILED(hr)) {
      EXPECT_EQ(hr, E_NOINTERFACE);
      ASSERT_NE(ref, nullptr);
      ASSERT_EQ(o->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(ref->Put())), S_OK);
    }
  }
};

TEST_F(XFileText, MeshDataArePackedInTemplateOrder) {
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(open(kSceneText, e), S_OK);
  Ref<IDirectXFileData> red, root, matrix, mesh;
  next(e.Get(), red);
  next(e.Get(), root);
  child(root.Get(), matrix);
  child(root.Get(), mesh);

  const GUID* type = nullptr;
  ASSERT_EQ(mesh->GetType(&type), S_OK);
  EXPECT_EQ(*type, TID_D3DRMMesh);
  EXPECT_EQ(nameOf(mesh.Get()), "Quad");

  DWORD size = 0;
  void* data = nullptr;
  ASSERT_EQ(mesh->GetData(nullptr, &size, &data), S_OK);
  // nVertices, 4 vectors, nFaces, a face of 3 and one of 4 indices.
  ASSERT_EQ(size, 4u + 4 * 12 + 4 + (4 + 12) + (4 + 16));
  EXPECT_EQ(at<DWORD>(data, 0), 4u);
  EXPECT_EQ(at<float>(data, 4 + 12 * 1), 1.0f);
  EXPECT_EQ(at<float>(data, 4 + 12 * 3 + 8), 0.5f);
  // The offsets follow from the layout. 52 = 4 + 48 is nFaces. 56 holds the first face's count 3.
  // 72 = 56 + 16 holds the second face's count 4. 84 and 88 hold its third and fourth indices, 3
  // and 1.
  EXPECT_EQ(at<DWORD>(data, 52), 2u);
  EXPECT_EQ(at<DWORD>(data, 56), 3u);
  EXPECT_EQ(at<DWORD>(data, 72), 4u);
  EXPECT_EQ(at<DWORD>(data, 84), 3u);
  EXPECT_EQ(at<DWORD>(data, 88), 1u);

  // One member by name: the faces array with its elements inline.
  DWORD memberSize = 0;
  void* member = nullptr;
  ASSERT_EQ(mesh->GetData("faces", &memberSize, &member), S_OK);
  // 36 = (4 + 12) + (4 + 16): both faces with their counts, but without nFaces.
  EXPECT_EQ(memberSize, 36u);
  // The member lookup returns a pointer into the same buffer as the whole-object data, 56 bytes
  // in, and not a separate copy.
  EXPECT_EQ(static_cast<uint8_t*>(member) - static_cast<uint8_t*>(data), 56);
  EXPECT_EQ(mesh->GetData("noSuchMember", &memberSize, &member), DXFILEERR_NOTFOUND);

  ASSERT_EQ(matrix->GetData(nullptr, &size, &data), S_OK);
  ASSERT_EQ(size, 64u);
  // The fourteenth float, the second value of the matrix's last row.
  EXPECT_EQ(at<float>(data, 4 * 13), 2.0f);
}

TEST_F(XFileText, StringsPointToTerminatedCopies) {
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(open(kSceneText, e), S_OK);
  Ref<IDirectXFileData> red, texture;
  next(e.Get(), red);
  DWORD size = 0;
  void* data = nullptr;
  ASSERT_EQ(red->GetData(nullptr, &size, &data), S_OK);
  // 16 (color) + 4 (a float) + 12 + 12 (two colors). Offset 16 is that lone float, which is 8.0.
  EXPECT_EQ(size, 16u + 4 + 12 + 12);
  EXPECT_EQ(at<float>(data, 16), 8.0f);
  child(red.Get(), texture);
  ASSERT_EQ(texture->GetData(nullptr, &size, &data), S_OK);
  // A string member is stored as a single pointer, so the data size is pointer-sized.
  ASSERT_EQ(size, sizeof(char*));
  EXPECT_STREQ(at<const char*>(data, 0), "red.png");
}

TEST_F(XFileText, ChildrenInFileOrderAndReferencesBothWays) {
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(open(kSceneText, e), S_OK);
  // Each object's type is shown by its first id field in hex, and references as "-> name =
  // target". The Quad's child refers to Blue, which the file defines after Quad, so references
  // resolve forward as well as backward.
  EXPECT_EQ(
      dumpAll(e.Get()),
      "3d82ab4d Red "
      "0000803f00000000000000000000803f000000410000803f0000803f0000803f000000000000000000000000\n"
      "  a42790e1  \"red.png\"\n"
      "3d82ab46 Root \n"
      "  f6f23f41  0000803f000000000000000000000000000000000000803f000000000000000000000000000000000000803f00"
      "0000000000803f0000004000004040"
      "0000803f\n"
      "  3d82ab44 Quad 04000000000000000000000000000000"
      "0000803f00000000000000000000803f0000803f00000000000000"
      "000000803f0000003f0200000003000000000000000100000002000000040000000000000002000000030000000100"
      "0000\n"
      "    f6f23f42  02000000020000000000000001000000\n"
      "      -> Red = Red\n"
      "      -> Blue = Blue\n"
      "  -> Quad = Quad\n"
      "3d82ab4d Blue 00000000000000000000803f0000803f0000804000000000000000000000000000000000000000000000"
      "0000\n");
}

TEST_F(XFileText, NamesIdsAndLookups) {
  const std::string text =
      "xof 0303txt 0032\n"
      "Vector A <01020304-0506-0708-090A-0B0C0D0E0F10> { 1.0; 2.0; 3.0; }\n"
      "Vector { <11111111-2222-3333-4444-555555555555> 4.0; 5.0; 6.0; }\n"
      "Frame F { { <11111111-2222-3333-4444-555555555555> } { A } { Missing } }\n";
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(open(text, e), S_OK);
  Ref<IDirectXFileData> a, b, f, target;
  next(e.Get(), a);
  next(e.Get(), b);
  next(e.Get(), f);
  Ref<IDirectXFileData> none;
  EXPECT_EQ(e->GetNextDataObject(none.Put()), DXFILEERR_NOMOREOBJECTS);

  GUID id;
  ASSERT_EQ(a->GetId(&id), S_OK);
  EXPECT_EQ(id.Data1, 0x01020304u);
  EXPECT_EQ(id.Data4[7], 0x10);
  // The unnamed B still reports a name: GetName gives size 1, just the terminator, and nameOf
  // trims it to an empty string.
  EXPECT_EQ(nameOf(b.Get()), "");
  ASSERT_EQ(f->GetId(&id), S_OK);
  EXPECT_EQ(id, GUID{});

  char small[1];
  DWORD length = sizeof small;
  // A one-byte buffer cannot hold "A" plus its terminator, which needs 2, so GetName refuses it.
  EXPECT_EQ(a->GetName(small, &length), DXFILEERR_BADVALUE);

  // By id, by name, and a name that nothing carries.
  std::string refs;
  dumpData(f.Get(), 0, refs);
  // The reference is made by id and its target has no name, so both sides of the arrow print
  // empty.
  EXPECT_NE(refs.find("->  = \n"), std::string::npos) << refs;  // the unnamed target
  EXPECT_NE(refs.find("-> A = A\n"), std::string::npos) << refs;
  // An unresolvable name still lets the file open. Only Resolve fails, and that shows as
  // "unresolved".
  EXPECT_NE(refs.find("-> Missing unresolved\n"), std::string::npos) << refs;

  ASSERT_EQ(e->GetDataObjectByName("A", target.Put()), S_OK);
  EXPECT_EQ(nameOf(target.Get()), "A");
  ASSERT_EQ(
      e->GetDataObjectById(GUID{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}},
                           target.Put()),
      S_OK);
  // Lookups by name search objects, not references, so a name that only a reference mentions is
  // not found.
  EXPECT_EQ(e->GetDataObjectByName("Missing", target.Put()), DXFILEERR_NOTFOUND);
}

TEST_F(XFileText, SeparatorsAsExportersWriteThem) {
  struct Case {
    const char* name;
    const char* faces;
  };
  const Case cases[] = {
      {"as specified", "2; 3; 0, 1, 2;, 3; 0, 2, 3;;"},
      {"missing between elements", "2; 3; 0, 1, 2; 3; 0, 2, 3;;"},
      {"doubled", "2;; 3;; 0,, 1,, 2;;, 3; 0, 2, 3;;"},
      {"trailing", "2; 3; 0, 1, 2;, 3; 0, 2, 3;;;,,"},
      {"none at all", "2 3 0 1 2 3 0 2 3"},
      {"commas for semicolons", "2, 3, 0, 1, 2,, 3, 0, 2, 3,,"},
  };
  std::string reference;
  for (const Case& c : cases) {
    // The same four-vertex mesh each time; only the separators in the faces part change.
    std::string text =
        std::string("xof 0303txt 0032\nMesh { 4; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, ") +
        "0.0; 1.0; 0.0;; " + c.faces + " }\n";
    Ref<IDirectXFileEnumObject> e;
    ASSERT_EQ(open(text, e), S_OK) << c.name;
    std::string dump = dumpAll(e.Get());
    // The first case's dump is the reference, and every other spelling must dump identically.
    if (reference.empty()) reference = dump;
    EXPECT_EQ(dump, reference) << c.name;
  }
}

// Values in arrays are read on a shorter path; every form must come out as a lone value does.
TEST_F(XFileText, ArrayValuesMatchLoneValues) {
  // Includes values that float cannot hold exactly, such as 16777217, where the reader must round
  // as from_chars does, plus negative zero, bare "7." and ".25", and values near the float limits.
  const char* const floats[] = {"0.1",       "-0.000001", "16777216",     "16777217",    "0.33333334",
                                "1234567.8", "9999999",   "0.1234567891", "-0",          "7.",
                                ".25",       "3.4e38",    "1e-45",        "0.0000000001"};
  const char* const dwords[] = {"0", "4294967295", "-1", "-2147483648", "007"};
  std::string text =
      "xof 0303txt 0032\n"
      "template Floats { <11111111-2222-3333-4444-555555555555> DWORD n; array FLOAT v[n]; }\n"
      "template Dwords { <11111111-2222-3333-4444-555555555556> DWORD n; array DWORD v[n]; }\n";
  text += "Floats { " + std::to_string(std::size(floats)) + ";";
  for (const char* f : floats) text += std::string(" ") + f + ",";
  text += "; }\nDwords { " + std::to_string(std::size(dwords)) + ";";
  for (const char* d : dwords) text += std::string(" ") + d + ",";
  text += "; }\n";
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(open(text, e), S_OK);
  Ref<IDirectXFileData> a, b;
  next(e.Get(), a);
  next(e.Get(), b);
  DWORD size = 0;
  void* data = nullptr;
  ASSERT_EQ(a->GetData(nullptr, &size, &data), S_OK);
  ASSERT_EQ(size, 4 + 4 * std::size(floats));
  for (size_t i = 0; i < std::size(floats); ++i) {
    float expected = 0;
    // The expected bits come from from_chars. memcmp compares bit patterns, so -0 must not read as
    // +0 and no rounding difference can hide.
    std::from_chars(floats[i], floats[i] + std::strlen(floats[i]), expected);
    float got = at<float>(data, 4 + 4 * i);
    EXPECT_EQ(std::memcmp(&got, &expected, 4), 0) << floats[i] << " read as " << got;
  }
  ASSERT_EQ(b->GetData(nullptr, &size, &data), S_OK);
  // Negative text wraps to two's complement: "-1" becomes 0xFFFFFFFF and "-2147483648" becomes
  // 0x80000000. The leading zeros of "007" give 7.
  const DWORD expected[] = {0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 7};
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(at<DWORD>(data, 4 + 4 * i), expected[i]) << dwords[i];
}

// Arrays are read in bulk, eight bytes at a time where that many are left. Every form must come
// out as the exact path reads it, however long it is, whatever follows it and however near the end
// of the input it ends.
TEST_F(XFileText, BulkValuesWhereverTheyEnd) {
  struct Forms {
    const char* type;
    const char* numbers;  // blank-separated
  };
  const Forms forms[] = {
      {"FLOAT",
       "7 1234567 12345678 123456789 1.2345678e2 16777216 16777217 0.1234567 1.2345678 1234567.5 "
       "31.600000 4787.3062 -1234567 -12345678 -.5 .5 5. -0 0.0000000001 0.00000000001 1.5e3 "
       "0000000000000000001 00000000000000000001 33554434 33554434.0000001 33554433.9999999 "
       "-33554438 0.30000001192092896 123456.7890123 1.000000536441803 1.000001847743988 "
       "1.000002682209015"},
      {"DOUBLE",
       "0.1 -3.25 12345678.25 123456789012345 9007199254740993 1234567.891 0.000000000000000000001"},
      {"DWORD", "0 -7 12345678 123456789 4294967295 -2147483648 00000000001"},
  };
  // Gaps between the copies, comments among them; the last copy ends the input after `tail`.
  const char* const gaps[] = {",", " # 1, 2;\n", ";// 3\n,", "\n"};
  for (const Forms& form : forms) {
    const std::string type = form.type;
    std::istringstream list(form.numbers);
    for (std::string text; list >> text;) {
      const char* number = text.c_str();
      const char* end = number + text.size();
      std::string one;
      if (type == "FLOAT") {
        float v = 0;
        // The reference parse must consume the whole token. Otherwise the expected value would
        // come from only a prefix of the number.
        ASSERT_EQ(std::from_chars(number, end, v).ptr, end) << number;
        one = hexOf(&v, sizeof v);
      } else if (type == "DOUBLE") {
        double v = 0;
        ASSERT_EQ(std::from_chars(number, end, v).ptr, end) << number;
        one = hexOf(&v, sizeof v);
      } else {
        // Through strtoll and a cast, so "-7" becomes 0xFFFFFFF9 as the reader is expected to
        // store it.
        DWORD v = static_cast<DWORD>(std::strtoll(number, nullptr, 10));
        one = hexOf(&v, sizeof v);
      }
      // The count 5 in little-endian hex. gaps has 4 entries, so the loop appends one copy per gap
      // plus the final copy: 5 values, matching the count.
      std::string expected = "05000000";
      for (size_t i = 0; i <= std::size(gaps); ++i) expected += one;
      // Zero to nine newlines after the closing brace, so the array's last value ends at every
      // distance from the end of the input, both below and above the eight-byte bulk step.
      for (int tail = 0; tail < 10; ++tail) {
        std::string file =
            "xof 0303txt 0032\ntemplate Values { <11111111-2222-3333-4444-555555555557> DWORD n; array " +
            type + " v[n]; }\nValues { 5;";
        // Each copy is followed by one gap, so separators, line comments and newlines all fall
        // between bulk-read values.
        for (const char* gap : gaps) file += text + gap;
        file += text + "}" + std::string(tail, '\n');
        Ref<IDirectXFileEnumObject> e;
        ASSERT_EQ(open(file, e), S_OK) << file;
        Ref<IDirectXFileData> d;
        next(e.Get(), d);
        DWORD size = 0;
        void* data = nullptr;
        ASSERT_EQ(d->GetData(nullptr, &size, &data), S_OK) << file;
        EXPECT_EQ(hexOf(data, size), expected) << file;
      }
    }
  }
}

// What the bulk path refuses is the exact path's to read or to report, in lists of values and in
// lists of counted lists alike.
TEST_F(XFileText, BulkValuesRefusedAsTheExactPathRefusesThem) {
  struct Case {
    const char* text;
    HRESULT expected;
  };
  const Case cases[] = {
      {"Vector { 1.5x, 2.5, 3.5; }", DXFILEERR_PARSEERROR},
      {"Vector { 1.5, 2/5, 3.5; }", DXFILEERR_PARSEERROR},
      {"Vector { 1.25.5, 3.5; }", S_OK},
      {"Vector { 1234.5678.5, 2.5; }", S_OK},
      {"template Doubles { <11111111-2222-3333-4444-555555555558> DWORD n; array DOUBLE v[n]; }\n"
       "Doubles { 3; 1234.5678.5, 2.25; }",
       S_OK},
      {"Vector { 1.5, ., 3.5; }", DXFILEERR_PARSEERROR},
      {"Vector { 1.5, -., 3.5; }", DXFILEERR_PARSEERROR},
      {"Vector { 1.5, /\n2.5, 3.5; }", DXFILEERR_PARSEERROR},
      {"Vector { 1.5e, 2.5, 3.5; }", DXFILEERR_PARSEERROR},
      {"Vector { --1, 2.5, 3.5; }", DXFILEERR_PARSEERROR},
      {"Vector { +1, 2.5, 3.5; }", S_OK},
      {"Vector { 1.5, 2.5, 123456789012345678901234567890; }", S_OK},
      {"Vector { 1.5, 2.5, 3.5", DXFILEERR_PARSEERROR},
      {"Vector { 1.5, 2.5, 3.5 ", DXFILEERR_PARSEERROR},
      {"Vector { 1.5, 2.5, 3.5 # }", DXFILEERR_PARSEERROR},
      {"MeshFace { 3; 0, 1, 4294967296; }", DXFILEERR_BADVALUE},
      {"MeshFace { 3; 0, 1, -2147483649; }", DXFILEERR_BADVALUE},
      {"MeshFace { 3; 0, 1.5, 2; }", DXFILEERR_PARSEERROR},
      {"MeshFace { 3; 0, 1, 2x; }", DXFILEERR_PARSEERROR},
      {"MeshFace { 3; 0, 1, 12345678901234567890123; }", DXFILEERR_PARSEERROR},
      {"MeshFace { 3; 0, 1, 2", DXFILEERR_PARSEERROR},
      {"Mesh { 1; 0; 0; 0;; 1; 3; 0, 0, 0;; }", S_OK},
      {"Mesh { 1; 0; 0; 0;; 2; 3; 0, 0, 0;, 3; 0, 0, 1.0;; }", DXFILEERR_PARSEERROR},
      {"Mesh { 1; 0; 0; 0;; 2; 3; 0, 0, 0;, 99999; 0; }", DXFILEERR_BADARRAYSIZE},
      {"Mesh { 1; 0; 0; 0;; 2; 3; 0, 0, 0;, 2; 0, 0", DXFILEERR_PARSEERROR},
  };
  // Some refusals may show only when the first object is read, so a successful open is followed by
  // GetNextDataObject. The code compared is whichever came last.
  for (const Case& c : cases) {
    Ref<IDirectXFileEnumObject> e;
    HRESULT hr = open("xof 0303txt 0032\n" + std::string(c.text), e);
    if (hr == S_OK) {
      Ref<IDirectXFileData> d;
      hr = e->GetNextDataObject(d.Put());
    }
    EXPECT_EQ(hr, c.expected) << c.text;
  }
}

TEST_F(XFileText, TemplatesOfTheFileWithEveryMemberKind) {
  const std::string text =
      "xof 0303txt 0032\n"
      "template Pair { <AAAAAAAA-0000-0000-0000-000000000001> WORD w; UCHAR c; }\n"
      "template Mixed { <AAAAAAAA-0000-0000-0000-000000000002>\n"
      "  DOUBLE d; SDWORD s; Pair p; DWORD n; array Pair pairs[n]; array FLOAT grid[2][n]; STRING label;\n"
      "  [Pair <AAAAAAAA-0000-0000-0000-000000000001>]\n"
      "}\n"
      "Mixed m { 0.25; -2; 7; 8; 2; 1; 2; 3; 4; 1.0, 2.0, 3.0, 4.0; \"hi\"; Pair { 9; 10; } }\n";
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(open(text, e), S_OK);
  Ref<IDirectXFileData> m, pair;
  next(e.Get(), m);
  DWORD size = 0;
  void* data = nullptr;
  ASSERT_EQ(m->GetData(nullptr, &size, &data), S_OK);
  // 8 (d) + 4 (s) + 3 (Pair, with no padding) + 4 (n) + 2×3 (pairs) + 2×2×4 (grid) + a pointer.
  // The packed data has no alignment.
  ASSERT_EQ(size, 8u + 4 + 3 + 4 + 2 * 3 + 4 * 4 + sizeof(char*));
  EXPECT_EQ(at<double>(data, 0), 0.25);
  EXPECT_EQ(at<int32_t>(data, 8), -2);
  EXPECT_EQ(at<uint16_t>(data, 12), 7);
  EXPECT_EQ(at<uint8_t>(data, 14), 8);
  // n starts at offset 15, unaligned, which is why at copies the value out with memcpy.
  EXPECT_EQ(at<DWORD>(data, 15), 2u);
  // Pairs start at 19: the first pair's w is at 19–20 and its c at 21, so 22 is the second pair's
  // w. The grid starts at 25, and 25 + 12 is its fourth float. The label pointer lies at 41.
  EXPECT_EQ(at<uint16_t>(data, 22), 3);
  EXPECT_EQ(at<float>(data, 25 + 12), 4.0f);
  EXPECT_STREQ(at<const char*>(data, 41), "hi");
  // The restriction list allows a Pair child, and its packed size is 3.
  child(m.Get(), pair);
  ASSERT_EQ(pair->GetData(nullptr, &size, &data), S_OK);
  EXPECT_EQ(size, 3u);
}

TEST_F(XFileText, SpecialFloatsAndNumberForms) {
  const std::string text =
      "xof 0303txt 0032\n"
      "ColorRGBA { 1.#QNAN0; -1.#INF00; .5; 1e-2; }\n"
      "ColorRGB { +2; -0.0; 3.; }\n";
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(open(text, e), S_OK);
  Ref<IDirectXFileData> a, b;
  next(e.Get(), a);
  next(e.Get(), b);
  DWORD size = 0;
  void* data = nullptr;
  ASSERT_EQ(a->GetData(nullptr, &size, &data), S_OK);
  // "1.#QNAN0" and "-1.#INF00" are the spellings printed by the Microsoft C runtime for NaN and
  // negative infinity.
  EXPECT_TRUE(std::isnan(at<float>(data, 0)));
  EXPECT_EQ(at<float>(data, 4), -INFINITY);
  EXPECT_EQ(at<float>(data, 8), 0.5f);
  EXPECT_EQ(at<float>(data, 12), 0.01f);
  ASSERT_EQ(b->GetData(nullptr, &size, &data), S_OK);
  // A leading plus sign and a trailing dot are both accepted.
  EXPECT_EQ(at<float>(data, 0), 2.0f);
  EXPECT_EQ(at<float>(data, 8), 3.0f);
}

TEST_F(XFileText, MalformedFilesGiveReaderErrorsAndTheirReasons) {
  struct Case {
    const char* name;
    const char* text;
    HRESULT expected;
    Refusal reason;
  };
  const Case cases[] = {
      {"empty", "", DXFILEERR_BADFILE, Refusal::XBadHeader},
      {"short header", "xof 0303txt", DXFILEERR_BADFILE, Refusal::XBadHeader},
      {"magic", "xox 0303txt 0032", DXFILEERR_BADFILETYPE, Refusal::XBadHeader},
      {"version", "xof 0203txt 0032", DXFILEERR_BADFILEVERSION, Refusal::XBadVersion},
      {"encoding", "xof 0303asc 0032", DXFILEERR_BADFILETYPE, Refusal::XBadEncoding},
      {"float size", "xof 0303txt 0016", DXFILEERR_BADFILEFLOATSIZE, Refusal::XBadFloatSize},
      {"member of an unknown type",
       "xof 0303txt 0032\ntemplate T { <AAAAAAAA-0000-0000-0000-000000000004> Teapot t; }\nT { 1; }",
       DXFILEERR_NOTEMPLATE, Refusal::XUnknownMemberType},
      {"missing brace", "xof 0303txt 0032\nVector { 1.0; 2.0; 3.0;", DXFILEERR_PARSEERROR,
       Refusal::XUnexpectedEnd},
      {"too few values", "xof 0303txt 0032\nVector { 1.0; 2.0; }", DXFILEERR_PARSEERROR,
       Refusal::XUnexpectedToken},
      {"extra values", "xof 0303txt 0032\nVector { 1.0; 2.0; 3.0; 4.0; }", DXFILEERR_PARSEERROR,
       Refusal::XUnexpectedToken},
      {"float for a count", "xof 0303txt 0032\nMeshFace { 1.5; 0; }", DXFILEERR_PARSEERROR,
       Refusal::XUnexpectedToken},
      {"count too large", "xof 0303txt 0032\nMeshFace { 4000000000; 0; }", DXFILEERR_BADARRAYSIZE,
       Refusal::XArrayPastEnd},
      {"count out of range", "xof 0303txt 0032\nMeshFace { 9999999999; 0; }", DXFILEERR_BADVALUE,
       Refusal::XValueOutOfRange},
      {"unterminated string", "xof 0303txt 0032\nTextureFilename { \"a.png; }", DXFILEERR_PARSEERROR,
       Refusal::XUnclosedString},
      {"number for a string", "xof 0303txt 0032\nTextureFilename { 1; }", DXFILEERR_PARSEERROR,
       Refusal::XUnexpectedToken},
      {"stray character", "xof 0303txt 0032\nVector { 1.0; 2.0; 3.0; } @", DXFILEERR_PARSEERROR,
       Refusal::XBadCharacter},
      {"malformed number", "xof 0303txt 0032\nVector { 1.0; 2x; 3.0; }", DXFILEERR_PARSEERROR,
       Refusal::XBadNumber},
      {"child of a closed template", "xof 0303txt 0032\nVector { 1.0; 2.0; 3.0; Vector { 1.0; 2.0; 3.0; } }",
       DXFILEERR_BADOBJECT, Refusal::XChildNotAllowed},
      {"child outside the restriction",
       "xof 0303txt 0032\nMeshMaterialList { 0; 0; Vector { 1.0; 2.0; 3.0; } }", DXFILEERR_BADOBJECT,
       Refusal::XChildNotAllowed},
      {"reference at top level", "xof 0303txt 0032\n{ A }", DXFILEERR_PARSEERROR, Refusal::XUnexpectedToken},
      {"empty reference", "xof 0303txt 0032\nFrame { { } }", DXFILEERR_PARSEERROR, Refusal::XBadReference},
      {"count of no member",
       "xof 0303txt 0032\ntemplate T { <AAAAAAAA-0000-0000-0000-000000000003> array DWORD a[n]; }",
       DXFILEERR_BADARRAYSIZE, Refusal::XBadArrayDimension},
      {"template without braces", "xof 0303txt 0032\ntemplate T DWORD a;", DXFILEERR_PARSEERROR,
       Refusal::XBadTemplate},
  };
  for (const Case& c : cases) {
    Ref<IDirectXFileEnumObject> e;
    // Cleared before each open so the reason checked belongs to this case alone.
    ClearLastRefusal();
    EXPECT_EQ(open(std::string(c.text), e), c.expected) << c.name;
    EXPECT_EQ(LastRefusal(), c.reason) << c.name << ": " << RefusalName(LastRefusal());
    // A failed open leaves the output empty, not a half-built object.
    EXPECT_FALSE(e) << c.name;
  }
}

TEST_F(XFileText, OpensFilesByName) {
  std::string path = ::testing::TempDir() + "xfile_text_test.x";
  {
    // The inner scope closes the stream, so the whole text is on disk before the reader opens it.
    std::ofstream out(path, std::ios::binary);
    out << kSceneText;
  }
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(reader_->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, e.Put()), S_OK);
  EXPECT_NE(dumpAll(e.Get()).find("Quad"), std::string::npos);
  // With the file gone, opening by name reports not found, and the recorded reason says the file
  // was unreadable.
  std::remove(path.c_str());
  ClearLastRefusal();
  EXPECT_EQ(reader_->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, e.Put()),
            DXFILEERR_FILENOTFOUND);
  EXPECT_EQ(LastRefusal(), Refusal::FileUnreadable);
  // The same path loaded as a URL reports the URL form of not found.
  EXPECT_EQ(reader_->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMURL, e.Put()),
            DXFILEERR_URLNOTFOUND);
  Ref<IDirectXFileSaveObject> save;
  // Writing files is not implemented, so save objects are refused with E_NOTIMPL.
  EXPECT_EQ(reader_->CreateSaveObject("out.x", DXFILEFORMAT_TEXT, save.Put()), E_NOTIMPL);
}

}  // namespace
}  // namespace zentu::test
