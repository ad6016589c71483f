/*
 * Encodes a stereo buffer into an Ogg Vorbis file. Three header packets go out first, then samples
 * are fed in chunks and drawn off as blocks, packets and pages until a page carries the
 * end-of-stream mark. A failed write is remembered while encoding runs on, so the codec state is
 * released in one place.
 */
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <memory>

namespace pelluvia::audio {
namespace {

// Closes the file on every return path. The handle is null when opening failed and must be checked
// before Write.
struct File {
  explicit File(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {}
  ~File() {
    if (f) std::fclose(f);
  }
  bool Write(const ogg_page& page) {
    return std::fwrite(page.header, 1, page.header_len, f) == static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, page.body_len, f) == static_cast<size_t>(page.body_len);
  }
  std::FILE* f;
};

}  // namespace

bool WriteOgg(const std::string& path, const Buffer& buffer, float quality, int serial) {
  File file(path);
  if (!file.f) return false;

  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, kSampleRate, quality) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  // Without a slash the search yields npos, and adding 1 wraps to 0, so the whole path becomes the
  // title.
  vorbis_comment_add_tag(&comment, "TITLE", path.substr(path.find_last_of('/') + 1).c_str());
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  bool ok = true;
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // Flushing forces the headers out even if a page is not full, so that audio starts on a fresh
  // page, as Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) ok = ok && file.Write(page);

  constexpr size_t kChunk = 4096;
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    // 10000 frames go in as 4096, 4096 and 1808; the next round gets 0, which tells the encoder
    // that the input has ended and leads to the closing page.
    const size_t n = std::min(kChunk, buffer.frames() - at);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** in = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        in[0][i] = static_cast<float>(buffer.left[at + i]);
        in[1][i] = static_cast<float>(buffer.right[at + i]);
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      at += n;
    }
    // A chunk may yield no block or several, because the encoder holds samples back until it can
    // choose a block size.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (!eos && ogg_stream_pageout(&stream, &page) != 0) {
          ok = ok && file.Write(page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }

  // Released in reverse order of set-up, since the encoder state refers to info until it is
  // cleared.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return ok;
}

}  // namespace pelluvia::audio
