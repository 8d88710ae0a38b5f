#pragma once
// Writing packages the way content pipelines ship them: a plain package (what PackageBuilder
// writes) re-encoded with its geometry quantized, meshopt- or Draco-compressed, and its pictures
// as WebP. Any package can be encoded; what it shows is unchanged (quantized normals and uvs
// within their 8 and 16 bits, Draco positions within 14 bits of each mesh's extent).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/io/Io.h"

namespace contentgen {

enum class GeometryEncoding {
    Plain,
    Quantize,  // normals as 8-bit and uvs as 16-bit normalised integers, indices as 16 bits (KHR_mesh_quantization)
    Meshopt,   // quantized, then every geometry and animation view compressed (EXT_meshopt_compression)
    Draco,     // every primitive as a Draco mesh (KHR_draco_mesh_compression)
};

struct PackageEncoding {
    GeometryEncoding geometry = GeometryEncoding::Plain;
    bool webp = false;  // PNG pictures as lossless WebP (EXT_texture_webp)
};

// "plain", "quantize", "meshopt", "draco"; nothing for another name.
std::optional<GeometryEncoding> ParseGeometryEncoding(const std::string& name);

// A picture as lossless WebP (what the WebP encoding stores), RGB or RGBA as the image has it.
engine::Result<std::vector<std::uint8_t>> EncodeWebp(const engine::io::Image& image);

engine::Result<std::vector<std::uint8_t>> EncodePackage(std::span<const std::uint8_t> glb, const PackageEncoding& encoding);

}  // namespace contentgen
