// The host time of presenting one frame in the desktop program at 4x (a
// 640 x 576 picture): the emulation thread's hand-over (PresentFrame) and the
// window's paint of it, with the picture options off (one block copy, as the
// program always did) and with colour correction and frame blending on.
// Not a test: run `zolvo_presentation_bench`.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <cstring>

#include "app/picture_view.h"
#include "app/presenter.h"
#include "door/machine_door.h"

namespace {

// A frame with every pixel different, in the presenter's 8-8-8 format.
void FillFrameBuffer() {
    FrameView frame = CurrentFrame();
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 160; ++x) {
            uint32_t pixel = uint32_t(x * 1601 + y * 7919) & 0xF8F8F8;
            std::memcpy(frame.Pixels + y * frame.Pitch + x * 4, &pixel, 4);
        }
}

void PresentAt4x(benchmark::State& state) {
    bool options = state.range(0) != 0;
    if (SetUpPresenter(32)) {
        state.SkipWithError("the presenter could not be set up");
        return;
    }
    SetColourCorrection(options);
    SetFrameBlending(options);
    FillFrameBuffer();
    PictureView view;
    view.resize(640, 576);
    QImage window(640, 576, QImage::Format_RGB32);
    for (auto _ : state) {
        PresentFrame(nullptr);
        view.render(&window);
        benchmark::DoNotOptimize(window.constBits());
    }
    SetColourCorrection(false);
    SetFrameBlending(false);
    ReleasePresenter();
}

BENCHMARK(PresentAt4x)->Arg(0)->Arg(1)->ArgName("options")->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
