// Cost of the screen device's most used primitives on a 1280 x 1024 surface, and of a picture's
// PNG.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cstdlib>

#include "bench_host.h"
#include "device/palette_image.h"
#include "device/screen_device.h"

namespace {

using tavo::BenchHost;

struct Screen {
  BenchHost host;
  tavo::Device d;
  Screen() {
    tavo::AttachDevice(d, host);
    tavo::InitScreen(d);
  }
};

void BM_DrawLineDiagonal(benchmark::State& state) {
  Screen s;
  tavo::SetWriteMode(s.d, 1);  // xor, so the surface keeps changing but stays bounded
  tavo::SetDrawColor(s.d, 12);
  for (auto _ : state) tavo::DrawLine(s.d, 0, 0, 1279, 1023);
  state.SetItemsProcessed(state.iterations() * 1279);
}
BENCHMARK(BM_DrawLineDiagonal);

void BM_DrawLineHorizontal(benchmark::State& state) {
  Screen s;
  tavo::SetDrawColor(s.d, 1);
  for (auto _ : state) tavo::DrawLine(s.d, 0, 512, 1279, 512);
  state.SetItemsProcessed(state.iterations() * 1279);
}
BENCHMARK(BM_DrawLineHorizontal);

// A line as long as a connection segment or a block's frame side.
void BM_DrawLineShort(benchmark::State& state) {
  Screen s;
  tavo::SetWriteMode(s.d, 1);
  int i = 0;
  for (auto _ : state) {
    int y = 100 + (i++ & 511);
    tavo::DrawLine(s.d, 200, y, 280, y + 30);
  }
}
BENCHMARK(BM_DrawLineShort);

void BM_DrawLineClipped(benchmark::State& state) {
  Screen s;
  tavo::SetViewPort(s.d, 200, 200, 1000, 800, true);
  tavo::SetLineStyle(s.d, 3, 0, 3);
  for (auto _ : state) tavo::DrawLine(s.d, -100000, -90000, 100000, 95000);
}
BENCHMARK(BM_DrawLineClipped);

void BM_OutTextXYLabel(benchmark::State& state) {
  Screen s;
  tavo::SetTextJustify(s.d, 1, 1);
  for (auto _ : state) tavo::OutTextXY(s.d, 640, 500, "Grafik f(t)");
}
BENCHMARK(BM_OutTextXYLabel);

void BM_TextWidth(benchmark::State& state) {
  Screen s;
  for (auto _ : state) benchmark::DoNotOptimize(tavo::TextWidth(s.d, "Grafik f(t)"));
}
BENCHMARK(BM_TextWidth);

void BM_FillBarLarge(benchmark::State& state) {
  Screen s;
  tavo::SetFillStyle(s.d, 1, 7);
  for (auto _ : state) tavo::FillBar(s.d, 10, 10, 1270, 1014);
  state.SetBytesProcessed(state.iterations() * 1260 * 1004 * 4);
}
BENCHMARK(BM_FillBarLarge);

void BM_FillBarLargeHatched(benchmark::State& state) {
  Screen s;
  tavo::SetFillStyle(s.d, 7, 9);
  for (auto _ : state) tavo::FillBar(s.d, 10, 10, 1270, 1014);
}
BENCHMARK(BM_FillBarLargeHatched);

void BM_SaveRestoreRegion(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    tavo::SaveRegion(s.d, 400, 300, 880, 700);
    tavo::RestoreRegion(s.d, 0, 0, 1, 0);
    tavo::RestoreRegion(s.d, 0, 0, 0, 0);
    tavo::RegionFree(s.d, 0, 0);
  }
}
BENCHMARK(BM_SaveRestoreRegion);

// A picture as the command line writes it: a frame, grid lines and curves in a few colours on the
// 1280 x 1024 surface, encoded as PNG in its RGB32 form (0) or as a palette image (1), at Qt's
// default level (-1) or at the quality the command line uses (40).
void BM_PngOfAPicture(benchmark::State& state) {
  Screen s;
  tavo::SetBackColor(s.d, 15);
  tavo::ClearViewPort(s.d);
  for (int k = 0; k < 40; ++k) {
    tavo::SetDrawColor(s.d, k % 6);
    tavo::DrawLine(s.d, 40, 40 + k * 24, 1240, 40 + k * 24);
    tavo::DrawLine(s.d, 40 + k * 30, 40, 40 + k * 30, 1000);
    tavo::DrawLine(s.d, 40, 1000 - k * 20, 1240, 40 + k * 11);
  }
  const bool palette = state.range(0) == 1;
  int64_t bytes = 0;
  for (auto _ : state) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    const QImage& picture = s.host.surface();
    (palette ? tavo::PaletteImage(picture) : picture).save(&buffer, "PNG", static_cast<int>(state.range(1)));
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngOfAPicture)->Args({0, -1})->Args({1, -1})->Args({1, 40})->ArgNames({"palette", "quality"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tavo::RunBenchmarks(argc, argv); }
