// Sounds: a wooden tock for a move, five win tunes and a two-note chime for a
// restart, all synthesised from enveloped partials.

#include "Common.h"
#include "Generators.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace gen {
namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct TPartial {
    double Ratio;
    double Level;
    double Decay; // seconds for the level to fall by e
};

using TVoice = std::vector<TPartial>;

// A struck bar: bright at first, the upper partials die away fast.
const TVoice Bell = {{1.0, 1.0, 0.45}, {2.0, 0.45, 0.22}, {3.0, 0.18, 0.12}, {4.16, 0.10, 0.07}};
const TVoice Marimba = {{1.0, 1.0, 0.30}, {3.93, 0.25, 0.05}, {9.8, 0.05, 0.015}};
const TVoice Brass = {{1.0, 1.0, 0.9}, {2.0, 0.55, 0.8}, {3.0, 0.35, 0.6}, {4.0, 0.2, 0.5}, {5.0, 0.1, 0.4}};
const TVoice MusicBox = {{1.0, 1.0, 0.6}, {2.0, 0.3, 0.3}, {5.4, 0.08, 0.05}};

class TTrack {
public:
    // An even number of samples keeps the data chunk free of a pad byte.
    TTrack(int rate, double seconds) : Rate(rate), Samples(static_cast<std::size_t>(std::lround(rate * seconds / 2)) * 2, 0.0) {}

    // Adds one note starting at `start` seconds; `attack` is the rise time and
    // `hold` how long the note sounds before it is damped.
    void Note(const TVoice& voice, double hz, double start, double level, double attack = 0.004,
              double hold = 10.0)
    {
        const std::size_t first = static_cast<std::size_t>(std::lround(start * Rate));
        for (std::size_t i = first; i < Samples.size(); ++i) {
            const double t = static_cast<double>(i - first) / Rate;
            double rise = t < attack ? std::sin(t / attack * std::numbers::pi / 2) : 1.0;
            rise *= rise;
            const double damp = t > hold ? std::exp(-(t - hold) / 0.04) : 1.0;
            double v = 0;
            for (const TPartial& part : voice) {
                const double f = hz * part.Ratio;
                if (f >= Rate * 0.45) {
                    continue; // above what the rate can carry
                }
                v += part.Level * std::exp(-t / part.Decay) * std::sin(TwoPi * f * t);
            }
            Samples[i] += level * rise * damp * v;
        }
    }

    // Normalises to `peak` and fades both ends so they start and stop at silence.
    std::vector<double> Finish(double peak, double fadeOut)
    {
        double top = 0;
        for (double s : Samples) {
            top = std::max(top, std::abs(s));
        }
        const std::size_t n = Samples.size();
        const std::size_t fadeIn = static_cast<std::size_t>(0.002 * Rate) + 1;
        const std::size_t fade = static_cast<std::size_t>(fadeOut * Rate) + 1;
        std::vector<double> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            double g = peak / top;
            if (i < fadeIn) {
                g *= static_cast<double>(i) / static_cast<double>(fadeIn);
            }
            if (i + fade >= n) {
                const double u = static_cast<double>(n - 1 - i) / static_cast<double>(fade);
                g *= u * u;
            }
            out[i] = Samples[i] * g;
        }
        return out;
    }

    int Rate;
    std::vector<double> Samples;
};

std::vector<double> MoveTock(int rate)
{
    // A small wooden knock: a low partial gliding down a little, a brighter
    // one that dies in a few milliseconds and a breath of filtered noise.
    TTrack track(rate, 0.075);
    const TNoise noise(77);
    double smooth = 0;
    double phaseLow = 0;
    double phaseHigh = 0;
    for (std::size_t i = 0; i < track.Samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double fLow = 520 + 260 * std::exp(-t / 0.008);
        phaseLow += TwoPi * fLow / rate;
        phaseHigh += TwoPi * 1480 / rate;
        smooth += 0.35 * ((noise.Value(static_cast<double>(i) * 0.9, 0.5) - 0.5) - smooth);
        const double attack = std::min(1.0, t / 0.0015);
        track.Samples[i] = attack * (std::exp(-t / 0.016) * std::sin(phaseLow) +
                                     0.35 * std::exp(-t / 0.005) * std::sin(phaseHigh) +
                                     0.8 * std::exp(-t / 0.003) * smooth);
    }
    return track.Finish(0.55, 0.02);
}

std::vector<double> RisingChime(int rate)
{
    // C major broken upwards, ending on a held octave.
    TTrack track(rate, 1.1);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        track.Note(Bell, NoteHz(notes[i]), i * 0.11, i == 3 ? 1.0 : 0.7);
    }
    track.Note(Bell, NoteHz(88), 0.33, 0.25);
    return track.Finish(0.8, 0.15);
}

std::vector<double> Fanfare(int rate)
{
    // Three short calls and a long one, on a soft brassy voice.
    TTrack track(rate, 1.3);
    const struct {
        int Midi;
        double Start;
        double Hold;
    } calls[] = {{67, 0.0, 0.09}, {67, 0.13, 0.09}, {67, 0.26, 0.09}, {72, 0.40, 0.55}};
    for (const auto& c : calls) {
        track.Note(Brass, NoteHz(c.Midi), c.Start, 1.0, 0.018, c.Hold);
        track.Note(Brass, NoteHz(c.Midi + 4), c.Start, c.Midi == 72 ? 0.5 : 0.0, 0.018, c.Hold);
    }
    track.Note(Brass, NoteHz(79), 0.40, 0.4, 0.03, 0.55);
    return track.Finish(0.78, 0.25);
}

std::vector<double> Sparkle(int rate)
{
    // A quick pentatonic run that lands on a ringing chord.
    TTrack track(rate, 1.25);
    const int run[] = {72, 74, 76, 79, 81, 84, 86, 88};
    for (int i = 0; i < 8; ++i) {
        track.Note(MusicBox, NoteHz(run[i]), i * 0.055, 0.45);
    }
    for (int midi : {72, 76, 79, 84}) {
        track.Note(Bell, NoteHz(midi), 0.47, 0.45);
    }
    return track.Finish(0.8, 0.2);
}

std::vector<double> Amen(int rate)
{
    // Two soft marimba chords, F major resolving to C major.
    TTrack track(rate, 1.35);
    for (int midi : {65, 69, 72, 77}) {
        track.Note(Marimba, NoteHz(midi), 0.0, 0.5);
        track.Note(Marimba, NoteHz(midi), 0.12, 0.35);
    }
    for (int midi : {64, 67, 72, 76}) {
        track.Note(Marimba, NoteHz(midi), 0.42, 0.6);
        track.Note(Bell, NoteHz(midi + 12), 0.42, 0.15);
    }
    return track.Finish(0.8, 0.25);
}

std::vector<double> Tune(int rate)
{
    // A little music-box phrase: up, a turn, and home.
    TTrack track(rate, 1.0);
    const int notes[] = {79, 84, 88, 86, 84, 91};
    const double times[] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.52};
    for (int i = 0; i < 6; ++i) {
        track.Note(MusicBox, NoteHz(notes[i]), times[i], i == 5 ? 0.9 : 0.6);
    }
    track.Note(Bell, NoteHz(72), 0.52, 0.35);
    return track.Finish(0.8, 0.18);
}

std::vector<double> ResetChime(int rate)
{
    // Two notes falling a fourth: back to the start.
    TTrack track(rate, 0.25);
    track.Note(Bell, NoteHz(81), 0.0, 0.8, 0.003);
    track.Note(Bell, NoteHz(76), 0.09, 0.8, 0.003);
    return track.Finish(0.7, 0.06);
}

} // namespace

void MakeSounds(const QDir& out)
{
    SaveWav8(MoveTock(11025), 11025, out.filePath("WAV_00.wav"));
    SaveWav8(RisingChime(11025), 11025, out.filePath("WAV_01.wav"));
    SaveWav8(Fanfare(8000), 8000, out.filePath("WAV_02.wav"));
    SaveWav8(Sparkle(11025), 11025, out.filePath("WAV_03.wav"));
    SaveWav8(Amen(11025), 11025, out.filePath("WAV_04.wav"));
    SaveWav8(Tune(11025), 11025, out.filePath("WAV_05.wav"));
    SaveWav8(ResetChime(8000), 8000, out.filePath("RESETWAV.wav"));
}

} // namespace gen
