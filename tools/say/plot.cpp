// The picture of `brisela say --plot`: waveform, spectrogram and pitch
// contour of what was spoken, with the segment labels, drawn by gnuplot (a
// Debian package: gnuplot-nox) from data files written to a scratch
// directory.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "tools/say/say.h"
#include "tools/testhost/host_os.h"

namespace brisela::say {

namespace {

// Turns a PlotInput into a PNG: write_plot checks that gnuplot runs, reduces the audio to
// plottable sizes, writes three data files and a script into a scratch directory, then runs
// gnuplot on the script. The script refers to the data files by path, so they are closed before
// gnuplot starts. Each failure it detects returns false with the reason in *error.
constexpr int kWaveColumns = 2400;
constexpr std::size_t kMaxSpectrogramFrames = 1600;

// Makes a gnuplot double-quoted string. gnuplot interprets backslashes inside such strings, so
// both the backslash and the quote get one in front: a"b becomes "a\"b".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

bool write_plot(const PlotInput& in, const std::string& png_path, std::string* error) {
    if (testhost::run_command("gnuplot --version", testhost::ErrorStream::discarded).status != 0) {
        *error = "drawing the picture needs gnuplot (Debian package gnuplot-nox)";
        return false;
    }
    testhost::ScratchDir dir("brisela-plot");
    if (!dir.ok()) {
        *error = "cannot make a scratch directory";
        return false;
    }
    const double rate = in.rate_hz;
    const double seconds = double(in.samples.size()) / rate;

    // The waveform: the least and greatest sample of each column.
    std::ofstream wave(dir.path() + "/wave.dat");
    // The division rounds down, so 48000 samples give 20 per column, while 4799 give 1 and thus
    // 4799 columns, nearly twice kWaveColumns. The lower limit of 1 keeps the loop below advancing
    // when there are fewer samples than columns.
    const std::size_t per_column = std::max<std::size_t>(1, in.samples.size() / kWaveColumns);
    for (std::size_t at = 0; at < in.samples.size(); at += per_column) {
        // The limits start inverted so that the first sample of the column replaces both.
        std::int16_t lo = 32767, hi = -32768;
        for (std::size_t k = at; k < std::min(in.samples.size(), at + per_column); ++k) {
            lo = std::min(lo, in.samples[k]);
            hi = std::max(hi, in.samples[k]);
        }
        wave << double(at) / rate << ' ' << lo / 32768.0 << ' ' << hi / 32768.0 << '\n';
    }

    // A wideband spectrogram (8 ms windows: formants show as bands, not as
    // harmonics), with a hop that keeps the image a sensible size.
    constexpr double kWindowMs = 8.0;
    // Up to 3.2 s of audio the hop stays at 2 ms; beyond that it grows with the length, for
    // example to 5 ms at 8 s, which holds the row count near kMaxSpectrogramFrames.
    const double hop_ms = std::max(2.0, 1000.0 * seconds / double(kMaxSpectrogramFrames));
    int bins = 0;
    std::vector<std::vector<float>> grid = spectrogram(in.samples, in.rate_hz, kWindowMs, hop_ms, &bins);
    float top = 0;
    for (const auto& row : grid)
        for (float v : row) top = std::max(top, v);
    std::ofstream spectrum(dir.path() + "/grid.dat");
    for (std::size_t f = 0; f < grid.size(); ++f) {
        for (int b = 0; b < bins; ++b) {
            // A row is placed at the middle of its window, so row 0 lies at 4 ms. Dividing by bins
            // - 1 below puts the last bin exactly on the Nyquist frequency.
            double t = (double(f) * hop_ms + kWindowMs / 2) / 1000.0;
            double hz = double(b) * rate / (2.0 * (bins - 1));
            // Levels are written relative to top and floored at -60, the lower end of the script's
            // colour range.
            spectrum << t << ' ' << hz << ' ' << std::max(-60.0f, grid[f][std::size_t(b)] - top) << '\n';
        }
        spectrum << '\n';
    }

    std::ofstream f0(dir.path() + "/f0.dat");
    // A negative value means no point has been written yet, so the file does not begin with a
    // break.
    double previous = -1;
    for (const auto& [t, hz] : in.f0_hz) {
        if (previous >= 0 && t - previous > 0.02) f0 << '\n';  // a break in the line where unvoiced
        f0 << t << ' ' << hz << '\n';
        previous = t;
    }
    // Closing flushes the buffered output; otherwise gnuplot could read truncated files.
    wave.close();
    spectrum.close();
    f0.close();

    std::ofstream script(dir.path() + "/plot.gp");
    script << "set encoding utf8\n"
           << "set terminal pngcairo size 1500,960 font 'DejaVu Sans,10'\n"
           << "set output " << quoted(png_path) << "\n"
           << "set multiplot layout 3,1 title " << quoted(in.title) << " font ',12'\n"
           << "set xrange [0:" << seconds << "]\n"
           << "set lmargin 10\nset rmargin 4\n";
    // Arrows set before the first plot command stay in force, so the segment boundaries run
    // through all three panels.
    for (const PlotSegment& s : in.segments)
        script << "set arrow from " << s.start_s << ", graph 0 to " << s.start_s
               << ", graph 1 nohead lc rgb '#b0b0b0' dt 3\n";
    script << "set ylabel 'amplitude'\nset yrange [-1:1]\nunset key\nset format x ''\n"
           << "plot '" << dir.path() << "/wave.dat' using 1:2:3 with filledcurves lc rgb '#1f5fa0'\n"
           << "set ylabel 'Hz'\nset yrange [0:" << rate / 2 << "]\n"
           << "set palette defined (-60 'white', -40 '#b8b8d0', -20 '#404080', 0 'black')\n"
           << "set cbrange [-60:0]\nunset colorbox\n"
           << "plot '" << dir.path() << "/grid.dat' using 1:2:3 with image\n"
           << "set format x '%g'\nset xlabel 'seconds'\nset ylabel 'pitch (Hz)'\nset yrange [100:350]\n";
    // The labels are set only after the first two panels are drawn, so they appear in the pitch
    // panel alone. Pauses keep their boundary lines but get no label.
    for (const PlotSegment& s : in.segments) {
        if (s.name == "pau") continue;
        script << "set label " << quoted(s.name) << " at " << 0.5 * (s.start_s + s.end_s)
               << ", graph 0.92 center font ',9'\n";
    }
    script << "plot '" << dir.path() << "/f0.dat' using 1:2 with lines lw 2 lc rgb '#c03020'\n"
           << "unset multiplot\n";
    script.close();
    testhost::CommandResult r =
        testhost::run_command("gnuplot " + testhost::quote_argument(dir.path() + "/plot.gp"));
    if (r.status != 0) {
        *error = "gnuplot failed: " + r.out;
        return false;
    }
    return true;
}

}  // namespace brisela::say
