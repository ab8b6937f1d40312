// A generated .x model for the benchmarks: a quad grid (316 x 316 cells, 200 000 triangles, unless
// asked for fewer) with normals, texture coordinates and a material list of two materials, in one
// frame; as text or as binary tokens with 32-bit floats, and either in MSZIP-compressed form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zentu::bench {

constexpr int kGridModelTriangles = 316 * 316 * 2;  // of the full grid

constexpr int kGridModelCells = 316;

std::string gridModelText(int cells = kGridModelCells);
std::vector<uint8_t> gridModelBinary(int cells = kGridModelCells);

// A .x file in its compressed form ("tzip" or "bzip").
std::vector<uint8_t> compressedX(const std::vector<uint8_t>& file);

}  // namespace zentu::bench
