// The photo of the showcase: the drawn frame read back and written as PNG, beside a bare
// glReadPixels of a frame of the same size and libpng at compression level 1.

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>

#include "BenchSupport.h"
#include "desktop/render/GlRenderer.h"
#include "engine/io/Io.h"
#include "engine/render/Renderer.h"

namespace {

// Installs the GL renderer on the showcase; false (with the reason given to the state) without GL.
bool AddRenderer(benchmark::State& state, bench::ShowcaseRun& run) {
    auto renderer = desktop::render::GlRenderer::Create();
    if (!renderer) {
        state.SkipWithError(("no GL context: " + renderer.ErrorMessage()).c_str());
        return false;
    }
    run.Engine().System<engine::render::RenderSystem>().SetBackend(std::move(renderer.Value()));
    return true;
}

void PhotoProject(benchmark::State& state) {
    bench::ShowcaseRun run;
    if (!AddRenderer(state, run)) return;
    const std::string path = (run.CacheDir() / "ARPhoto.png").string();
    for (auto _ : state) {
        state.PauseTiming();
        run.Frame();  // a new frame, so nothing read before is reused
        glFinish();   // and drawn, as the reference's is
        state.ResumeTiming();
        engine::render::FramePixels frame = run.Engine().System<engine::render::RenderSystem>().ReadScreen();
        const engine::io::Image image{.width = frame.width, .height = frame.height, .channels = 3, .pixels = std::move(frame.rgb)};
        if (auto written = engine::io::WritePng(path, image); !written) {
            state.SkipWithError(written.ErrorMessage().c_str());
            return;
        }
    }
}

// RGBA rows from the bottom, as GL gives them, written top row first by pointing libpng at them
// (the alpha dropped by libpng).
bool WritePngLevel1(const std::string& path, int width, int height, const std::vector<uint8_t>& bottomUp) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = height - 1; y >= 0; --y) png_write_row(png, const_cast<png_bytep>(bottomUp.data() + static_cast<size_t>(y) * row));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

void PhotoReference(benchmark::State& state) {
    bench::ShowcaseRun run;
    if (!AddRenderer(state, run)) return;
    run.Frame();  // the renderer's context is current from here on
    const int width = run.Engine().GetPlatform().ScreenWidth();
    const int height = run.Engine().GetPlatform().ScreenHeight();
    // A colour target of the screen's size in the same context, filled with a drawn-like clear.
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const std::string path = (run.CacheDir() / "reference.png").string();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (auto _ : state) {
        state.PauseTiming();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(0.3f, 0.5f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        state.ResumeTiming();
        // OpenGL ES reads colour back as RGBA only.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (!WritePngLevel1(path, width, height, pixels)) {
            state.SkipWithError("libpng could not write the picture");
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

}  // namespace

BENCHMARK(PhotoProject)->Name("photo/project")->Unit(benchmark::kMillisecond);
BENCHMARK(PhotoReference)->Name("photo/reference")->Unit(benchmark::kMillisecond);
