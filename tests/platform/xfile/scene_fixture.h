// The small scene the reader tests and the fuzz seeds share.
#pragma once

#include <string>

namespace zentu::test {

// A small scene: a material before and one after the mesh that refers to them, a frame with a
// transform, a mesh with a material list, and a frame ending in a reference.
inline const char kSceneText[] =
    "xof 0303txt 0032\n"
    "# a comment\n"
    "// another comment\n"
    "Material Red {\n"
    "  1.0; 0.0; 0.0; 1.0;;\n"
    "  8.0;\n"
    "  1.0; 1.0; 1.0;;\n"
    "  0.0; 0.0; 0.0;;\n"
    "  TextureFilename { \"red.png\"; }\n"
    "}\n"
    "Frame Root {\n"
    "  FrameTransformMatrix {\n"
    "    1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 2.0, 3.0, 1.0;;\n"
    "  }\n"
    "  Mesh Quad {\n"
    "    4;\n"
    "    0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, 0.0; 1.0; 0.5;;\n"
    "    2;\n"
    "    3; 0, 1, 2;, 4; 0, 2, 3, 1;;\n"
    "    MeshMaterialList { 2; 2; 0, 1;; { Red } { Blue } }\n"
    "  }\n"
    "  { Quad }\n"
    "}\n"
    "Material Blue { 0.0; 0.0; 1.0; 1.0;; 4.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }\n";

// A scene as later exporters write it, with data objects of templates the reader does not know
// where they put them: at the top level, inside a frame, a mesh and a material; nested, holding
// references, strings, string arrays, GUIDs and known objects. `withUnknown` false gives the same
// scene without them, which must read the same.
inline std::string unknownObjectsScene(bool withUnknown) {
  auto add = [withUnknown](const char* text) { return withUnknown ? std::string(text) : std::string(); };
  return "xof 0303txt 0032\n" +
         add("AnimTicksPerSecond { 4800; }\n"
             "XSIStrings Notes <BBBBBBBB-0000-0000-0000-0000000000CC> { "
             "<BBBBBBBB-0000-0000-0000-0000000000CD>\n"
             "  3; \"first\", \"second\", \"\"; -1; 2.5e3;\n"
             "}\n") +
         "Material Red {\n"
         "  1.0; 0.0; 0.0; 1.0;; 8.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0;;\n"
         "  TextureFilename { \"red.png\"; }\n" +
         add("  EffectInstance {\n"
             "    \"shade.fx\";\n"
             "    EffectParamFloats { \"Diffuse\"; 4; 1.0, 0.5, 0.25, 1.0;; }\n"
             "    EffectParamString { \"Texture\"; \"red.png\"; }\n"
             "    EffectParamDWord { \"Passes\"; 2; }\n"
             "  }\n") +
         "}\n"
         "Frame Root {\n" +
         add("  Hint { 1; 2; { Red } { <BBBBBBBB-0000-0000-0000-0000000000CC> } }\n") +
         "  FrameTransformMatrix {\n"
         "    1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 2.0, 3.0, 1.0;;\n"
         "  }\n"
         "  Mesh Quad {\n"
         "    4;\n"
         "    0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, 0.0; 1.0; 0.5;;\n"
         "    2;\n"
         "    3; 0, 1, 2;, 4; 0, 2, 3, 1;;\n" +
         add("    DeclData {\n"
             "      1; 2; 0; 5; 0;;\n"
             "      8; 0, 1065353216, 0, 0, 1065353216, 1065353216, 0, 1065353216;;\n"
             "    }\n") +
         "    MeshMaterialList { 2; 2; 0, 1;; { Red } { Blue } }\n" +
         add("    Outer Wrapped {\n"
             "      Inner { Deepest { \"deep\"; } 7; }\n"
             "      Frame Hidden { Mesh HiddenMesh { 3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;; 1; "
             "3; 0, 1, 2;; } }\n"
             "    }\n") +
         "  }\n"
         "  { Quad }\n" +
         add("  AnimationKeyLike { 0; 1; 0; 4; 1.0, 0.0, 0.0, 0.0;;; }\n") +
         "}\n"
         "Material Blue { 0.0; 0.0; 1.0; 1.0;; 4.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }\n" +
         add("CompressedAnimationSet { 1; 2; }\n");
}

}  // namespace zentu::test
