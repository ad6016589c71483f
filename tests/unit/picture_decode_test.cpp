// Pictures decoded from memory: real PNGs decode, headers that claim too much or anything that is
// not a PNG or JPEG are refused without decoding.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/PictureDecode.h"

namespace pelluvia {
namespace {

std::string Asset(const std::string& name) {
  std::ifstream in(std::string(PELLUVIA_SOURCE_ASSET_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string PngHeader(uint32_t w, uint32_t h) {
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  s += std::string("\x08\x06\0\0\0", 5);
  return s;
}

TEST(PictureDecode, RealPngDecodesToRgba) {
  std::string png = Asset("Sprites/food.png");
  ASSERT_FALSE(png.empty());
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPictureSize(png, w, h));
  auto picture = DecodePicture(png);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, w);
  EXPECT_EQ(picture->height, h);
  EXPECT_EQ(picture->rgba.size(), static_cast<size_t>(w) * h * 4);
}

TEST(PictureDecode, RealJpegDecodesToRgba) {
  std::ifstream in(std::string(PELLUVIA_TEST_DIR) + "/../fuzz/corpus/picture/small.jpg", std::ios::binary);
  std::string jpeg(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(jpeg.empty());
  auto picture = DecodePicture(jpeg);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 24);
  EXPECT_EQ(picture->height, 16);
  EXPECT_EQ(picture->rgba.size(), 24u * 16u * 4u);
}

TEST(PictureDecode, JpegHeaderSizeIsFoundPastOtherSegments) {
  // SOI, an APP0 segment, then a baseline frame header of 640 x 480.
  std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                   "\xFF\xC0\x00\x11\x08\x01\xE0\x02\x80\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01",
                   39);
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPictureSize(jpeg, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

struct Refused {
  const char* what;
  std::string bytes;
};

TEST(PictureDecode, RefusesWhatItShouldNotDecode) {
  std::string png = Asset("Sprites/food.png");
  std::string longIdat = png;  // an image chunk that claims to run far past the end of the file
  size_t idat = longIdat.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  longIdat.replace(idat - 4, 4, std::string("\x00\x03\x62\x49", 4));
  std::string badCrc = png;  // one flipped byte inside the image data
  badCrc[idat + 6] = static_cast<char>(badCrc[idat + 6] ^ 0x5A);
  const Refused cases[] = {
      {"chunk past the end", longIdat},
      {"checksum mismatch", badCrc},
      {"empty", ""},
      {"html", "<html>not a picture</html>"},
      {"gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
      {"claims 100000 x 100000", PngHeader(100000, 100000)},
      {"claims 5000 x 10", PngHeader(5000, 10)},
      {"claims 0 x 0", PngHeader(0, 0)},
      {"header only", PngHeader(16, 16)},
      {"truncated png", png.substr(0, png.size() / 2)},
      {"jpeg without frame", std::string("\xFF\xD8\xFF\xD9", 4)},
      {"jpeg bad segment length", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6)},
      // Passes as a JPEG header but is not one; the library alone would take it for an SVG.
      {"jpeg header over svg", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03", 12) +
                                   "<svg xmlns='http://www.w3.org/2000/svg' width='9000' height='9000'/>"},
  };
  for (const Refused& c : cases) EXPECT_EQ(DecodePicture(c.bytes), nullptr) << c.what;
}

}  // namespace
}  // namespace pelluvia
