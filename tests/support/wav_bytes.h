// WAV files for the audio tests: built in memory (with header fields a test
// can make lie) and read back into float frames for measuring.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct wav_spec {
  int format_tag = 1;  // 1 PCM, 3 float, 6 A-law, 7 mu-law, 0x11 IMA ADPCM
  int channels = 1;
  int rate = 22050;
  int bits = 16;
  int64_t data_size_claim = -1;  // -1: the real size
  int block_align = 0;           // 0: channels * bits / 8 (compressed formats give theirs)
};

inline void wav_put_u32(std::string &out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back((char)((v >> (8 * i)) & 0xFF));
}

inline void wav_put_u16(std::string &out, uint16_t v) {
  out.push_back((char)(v & 0xFF));
  out.push_back((char)(v >> 8));
}

inline std::string wav_bytes(const wav_spec &spec, const std::string &data) {
  int block = spec.block_align ? spec.block_align : spec.channels * spec.bits / 8;
  uint32_t data_size = spec.data_size_claim < 0 ? (uint32_t)data.size() : (uint32_t)spec.data_size_claim;
  std::string out = "RIFF";
  wav_put_u32(out, 36 + (uint32_t)data.size());
  out += "WAVEfmt ";
  wav_put_u32(out, 16);
  wav_put_u16(out, (uint16_t)spec.format_tag);
  wav_put_u16(out, (uint16_t)spec.channels);
  wav_put_u32(out, (uint32_t)spec.rate);
  wav_put_u32(out, (uint32_t)(spec.rate * block));
  wav_put_u16(out, (uint16_t)block);
  wav_put_u16(out, (uint16_t)spec.bits);
  out += "data";
  wav_put_u32(out, data_size);
  return out + data;
}

// A 440 Hz tone as signed 16-bit samples, the same in every channel.
inline std::string sine_pcm16(int channels, int rate, double seconds) {
  std::string out;
  int frames = (int)(rate * seconds);
  for (int i = 0; i < frames; i++) {
    int16_t v = (int16_t)(12000 * std::sin(2 * M_PI * 440.0 * i / rate));
    for (int c = 0; c < channels; c++) wav_put_u16(out, (uint16_t)v);
  }
  return out;
}

inline std::string sine_wav(int channels, int rate, double seconds) {
  wav_spec spec;
  spec.channels = channels;
  spec.rate = rate;
  return wav_bytes(spec, sine_pcm16(channels, rate, seconds));
}

// What a captured WAV holds, each frame's channels averaged.
struct wav_capture {
  int rate = 0;
  std::vector<float> frames;
};

// Reads 16-bit PCM or 32-bit float files, plain or extensible; empty frames
// when the file is neither.
inline wav_capture read_wav_frames(const std::string &bytes) {
  wav_capture result;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return result;
  auto u16 = [&](size_t at) { return (uint32_t)(uint8_t)bytes[at] | ((uint32_t)(uint8_t)bytes[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  int channels = 0, bits = 0;
  bool is_float = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    std::string id = bytes.substr(at, 4);
    size_t size = u32(at + 4);
    size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      uint32_t tag = u16(body);
      channels = (int)u16(body + 2);
      result.rate = (int)u32(body + 4);
      bits = (int)u16(body + 14);
      // The extensible form keeps the real tag at the start of its GUID.
      if (tag == 0xFFFE && body + 26 <= bytes.size()) tag = u16(body + 24);
      is_float = tag == 3;
    } else if (id == "data" && channels > 0) {
      size_t end = std::min(bytes.size(), body + size);
      size_t frame_bytes = (size_t)channels * bits / 8;
      for (size_t f = body; f + frame_bytes <= end; f += frame_bytes) {
        float sum = 0;
        for (int c = 0; c < channels; c++) {
          size_t p = f + (size_t)c * bits / 8;
          if (is_float && bits == 32) {
            uint32_t raw = u32(p);
            float v;
            std::memcpy(&v, &raw, 4);
            sum += v;
          } else if (bits == 16) {
            sum += (float)(int16_t)u16(p) / 32768.0f;
          }
        }
        result.frames.push_back(sum / channels);
      }
      break;
    }
    at = body + size + (size & 1);
  }
  return result;
}

// Root mean square of frames [from, to).
inline double rms_of(const std::vector<float> &frames, size_t from, size_t to) {
  if (to > frames.size()) to = frames.size();
  if (from >= to) return 0;
  double sum = 0;
  for (size_t i = from; i < to; i++) sum += (double)frames[i] * frames[i];
  return std::sqrt(sum / (double)(to - from));
}
