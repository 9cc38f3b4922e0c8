#pragma once
// A minimal PNG writer (8-bit RGB, stored deflate blocks): enough for generated textures.
#include <cstdint>
#include <string>
#include <vector>

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
