// Sound: the mixer follows the world's AudioSources (volume, stop, restart, end,
// destroyed objects); a missing device or clip is silence, never an error; the
// resampling voice behind `pitch`; and the generated sound and image assets.
//
// Device tests use SDL's disk driver with no delay: the mixer thread runs as fast
// as it can, writing to /dev/null (or a file we read back), so tests that wait for
// a sound to end wait for that thread, not for real time.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/sdl/PitchedVoice.h"
#include "engine/audio/sdl/SdlAudioOutput.h"
#include "engine/audio/sdl/WavInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

const std::string kAssets = std::string(SITEDRIVE_SOURCE_DIR) + "/assets";

// Moves on by one character after a match, so overlapping matches count too.
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The bytes go out as they lie in memory, while WAV numbers are little-endian, so these two
// helpers need a little-endian host.
void write_u32(std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); }
void write_u16(std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); }

// A 16-bit PCM WAV; `declared_frames` lets a test lie about the data size, and
// `odd_chunk` puts a padded odd-sized chunk before the data.
void write_wav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples,
               long declared_frames = -1, bool odd_chunk = false) {
  std::ofstream f(path, std::ios::binary);
  // Size in bytes: frames x channels x 2. With 100 mono samples and 1000 declared frames the
  // header says 2000 while 200 bytes follow.
  const uint32_t data = uint32_t((declared_frames < 0 ? samples.size() / channels : size_t(declared_frames)) *
                                 channels * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. The odd chunk adds its 8 byte header and 4 bytes of padded content.
  write_u32(f, 36 + data + (odd_chunk ? 8 + 4 : 0));
  f.write("WAVEfmt ", 8);
  write_u32(f, 16);
  write_u16(f, 1);
  write_u16(f, uint16_t(channels));
  write_u32(f, uint32_t(rate));
  // Bytes per second, then below the bytes of one frame: 44100 and 2 for mono at 22050 Hz.
  write_u32(f, uint32_t(rate * channels * 2));
  write_u16(f, uint16_t(channels * 2));
  write_u16(f, 16);
  if (odd_chunk) {
    f.write("LIST", 4);
    // The declared size leaves out the pad byte, so a reader has to round 3 up to 4 to find the
    // data chunk.
    write_u32(f, 3);
    f.write("abc\0", 4);  // three bytes and the pad byte
  }
  f.write("data", 4);
  write_u32(f, data);
  f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
}

// A fresh folder with a sounds/ inside, removed again when the test is done.
struct TempAssets {
  // The process id keeps test programs running side by side apart, and a folder left by an earlier
  // run under the same id is cleared first.
  explicit TempAssets(const std::string& name)
      : path((fs::path(testing::TempDir()) / ("sitedrive_audio_" + name + "_" + std::to_string(getpid()))).string()) {
    fs::remove_all(path);
    fs::create_directories(fs::path(path) / "sounds");
  }
  ~TempAssets() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

// ---------------------------------------------------------------------------
// An engine with a sound output attached.

class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    set_log_quiet(true);
    open_output("disk", kAssets);
    ASSERT_FALSE(output_->silent()) << "SDL's disk audio driver did not open";
  }
  void TearDown() override { close_output(); }

  // Replaces the current output. The old one has to go first, because a second output opened
  // beside it would be silent, and the variables have to be set before SDL opens the device, which
  // is when it reads them.
  void open_output(const char* driver, const std::string& assets, const std::string& file = "/dev/null") {
    close_output();
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    output_ = SdlAudioOutput::open(assets);
    ASSERT_NE(output_, nullptr);
    engine_.add_system(output_.get());
  }
  // The engine holds a bare pointer to the output, so it is taken out of the engine before it is
  // destroyed. Calling this with no output open does nothing.
  void close_output() {
    if (!output_) return;
    engine_.remove_system(output_.get());
    output_.reset();
  }

  // The returned pointer belongs to the spawned object and dangles once that object or its parent
  // is destroyed.
  AudioSource* source(const std::string& name, const std::string& clip, bool loop, ObjectRef parent = {}) {
    GameObject* o = engine_.world().spawn(name, parent).get();
    auto* s = o->add_component<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    return s;
  }
  // Advances the engine by a fixed simulated step, however long the call really takes.
  void frame() { engine_.frame(1.0 / 60); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Runs frames until `done`, handing the processor to the mixer thread between them.
  bool frames_until(const std::function<bool()>& done) {
    // The limit turns a sound that does not end into a failed test instead of a hang.
    for (int i = 0; i < 1000000; ++i) {
      frame();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  int channel(const AudioSource& s) const { return output_->channel_of(s); }

  // Members are destroyed in reverse order, so the output would go before the engine that points
  // to it; close_output() in TearDown has already separated them by then.
  Engine engine_;
  std::unique_ptr<SdlAudioOutput> output_;
};

TEST_F(SoundTest, PlayingSourcesSoundOnTheirOwnChannelAtVolumeTimesListenerVolume) {
  AudioSource* hum = source("Truck", "engine_hum", true);
  AudioSource* pump = source("Loader", "hydraulic", true);
  hum->play();
  pump->play();
  frame();
  ASSERT_GE(channel(*hum), 0);
  ASSERT_GE(channel(*pump), 0);
  EXPECT_NE(channel(*hum), channel(*pump));
  EXPECT_EQ(Mix_Playing(channel(*pump)), 1);
  // Two sources sounding take two channels, so neither cuts the other off.
  EXPECT_EQ(output_->channels_in_use(), 2u);

  struct Case {
    float volume, listener;
    int mixer_volume;
  };
  // The expected value is volume x listener x 128, cut to whole numbers and kept in 0..128: 0.5 x
  // 0.5 gives 32, 0.3 gives 38 from 38.4, 0.75 gives 96. A volume of 2 counts as 1 and -1 as 0.
  const Case cases[] = {{1, 1, MIX_MAX_VOLUME}, {0.5f, 0.5f, 32},         {0.3f, 1, 38},
                        {1, 0, 0},              {2, 1, MIX_MAX_VOLUME},   {-1, 1, 0},
                        {1, 0.75f, 96}};
  for (const Case& c : cases) {
    hum->volume = c.volume;
    engine_.set_listener_volume(c.listener);
    frame();
    const int ch = channel(*hum);
    ASSERT_GE(ch, 0);
    // A volume of 0 must not halt the channel, or the loop would lose its place when it is turned
    // up again.
    EXPECT_EQ(Mix_Playing(ch), 1) << "volume " << c.volume << " x listener " << c.listener;
    // Mix_Volume with -1 asks for the volume without changing it.
    EXPECT_EQ(Mix_Volume(ch, -1), c.mixer_volume) << "volume " << c.volume << " x listener " << c.listener;
  }
}

TEST_F(SoundTest, StoppingDisablingOrDeactivatingHaltsTheChannel) {
  struct Way {
    const char* name;
    std::function<void(AudioSource&, ObjectRef parent)> silence;
  };
  // The last way leaves the source and its own object alone, so it shows that an inactive ancestor
  // silences too.
  const Way ways[] = {
      {"stop", [](AudioSource& s, ObjectRef) { s.stop(); }},
      {"disable the source", [](AudioSource& s, ObjectRef) { s.set_enabled(false); }},
      {"deactivate its object", [](AudioSource& s, ObjectRef) { s.game_object().set_active(false); }},
      {"deactivate the parent", [](AudioSource&, ObjectRef parent) { parent.set_active(false); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ObjectRef parent = engine_.world().spawn("Machine");
    AudioSource* s = source("Pump", "hydraulic", true, parent);
    s->play();
    frame();
    // Kept in a variable, because channel() gives -1 once the source is silenced and the mixer
    // channel could no longer be asked.
    const int ch = channel(*s);
    ASSERT_GE(ch, 0);
    ASSERT_EQ(Mix_Playing(ch), 1);

    way.silence(*s, parent);
    frame();
    EXPECT_EQ(Mix_Playing(ch), 0);
    EXPECT_EQ(channel(*s), -1);
    EXPECT_EQ(output_->channels_in_use(), 0u);

    // Takes the pump with it, and the frame carries the destruction out, so the next way starts
    // with no channel in use.
    parent.destroy();
    frame();
  }
}

TEST_F(SoundTest, DestroyedObjectsFreeTheirChannelWithoutTouchingTheSource) {
  ObjectRef truck = engine_.world().spawn("Truck");
  AudioSource* hum = source("Engine", "engine_hum", true, truck);
  AudioSource* pump = source("Pump", "hydraulic", true);
  hum->play();
  pump->play();
  frame();
  const int hum_ch = channel(*hum);
  ASSERT_GE(hum_ch, 0);

  truck.destroy();  // the child with the source goes with it, at the end of this frame
  frame();
  // `hum` now dangles. A newcomer may even get its memory and its slot back.
  AudioSource* horn = source("Horn", "engine_hum", true);
  horn->play();
  frame();
  // The pump and the horn: the destroyed hum must not be counted any longer.
  EXPECT_EQ(output_->channels_in_use(), 2u);
  EXPECT_EQ(output_->sounding_count(), 2u);
  ASSERT_GE(channel(*horn), 0);
  EXPECT_EQ(Mix_Playing(channel(*horn)), 1);
  EXPECT_EQ(Mix_Playing(channel(*pump)), 1);
  // The horn may have been given the channel the hum had. Only if it got another one must the old
  // channel be quiet.
  if (channel(*horn) != hum_ch) {
    EXPECT_EQ(Mix_Playing(hum_ch), 0);
  }

  // This time the sources vanish without being stopped first, and one frame has to be enough to
  // free their channels.
  engine_.world().destroy_scene_objects();
  frame();
  EXPECT_EQ(output_->channels_in_use(), 0u);
  // With -1 SDL_mixer counts the channels playing, so this also catches one the output has lost
  // track of.
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundTest, OneShotEndsByItselfAndIsToldFinishedWhileLoopsGoOn) {
  AudioSource* hum = source("Truck", "engine_hum", true);
  AudioSource* click = source("Button", "click", false);
  hum->play();
  click->play();
  // The end comes from the mixer thread and reaches the source in a later frame, so the test waits
  // for playing() to turn false instead of counting frames.
  ASSERT_TRUE(frames_until([&] { return !click->playing(); })) << "the click never ended";
  EXPECT_EQ(channel(*click), -1);
  EXPECT_TRUE(hum->playing());
  EXPECT_EQ(output_->channels_in_use(), 1u);

  // Played again, it sounds again and ends again; so does a sped-up one.
  click->pitch = 3.0f;
  // playing() is true again from here, so the wait below cannot pass on the earlier end.
  click->play();
  ASSERT_TRUE(frames_until([&] { return !click->playing(); }));
  EXPECT_EQ(output_->channels_in_use(), 1u);
}

TEST_F(SoundTest, MutingSilencesAtOnceAndUnmutingRestores) {
  AudioSource* hum = source("Truck", "engine_hum", true);
  hum->volume = 0.5f;
  hum->play();
  frame();
  const int ch = channel(*hum);
  ASSERT_GE(ch, 0);

  output_->set_muted(true);
  EXPECT_EQ(Mix_Volume(ch, -1), 0);  // no frame needed
  // The frames set volumes again from the sources, and that must not undo the mute.
  frames(2);
  EXPECT_EQ(Mix_Volume(ch, -1), 0);
  // Muting changes the volume alone: the channel runs on, so unmuting does not start the clip
  // over.
  EXPECT_EQ(Mix_Playing(ch), 1);
  AudioSource* late = source("Horn", "horn", true);
  late->play();
  frame();
  EXPECT_EQ(Mix_Volume(channel(*late), -1), 0) << "a sound started while muted is muted too";

  output_->set_muted(false);
  // 0.5 x 128, and again without a frame in between.
  EXPECT_EQ(Mix_Volume(ch, -1), 64);
  EXPECT_EQ(Mix_Volume(channel(*late), -1), MIX_MAX_VOLUME);
}

TEST_F(SoundTest, PitchChangesTheRateTheClipIsHeardAt) {
  // A square wave with a 64-frame period, played through the disk driver into a
  // file: the period heard is 64 / pitch.
  struct Case {
    float pitch;
    double period;
  };
  // Pitch 2 reads two clip frames for one heard, which halves the period from 64 to 32; pitch 0.5
  // doubles it to 128.
  for (const Case c : {Case{1.0f, 64}, Case{2.0f, 32}, Case{0.5f, 128}}) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    const TempAssets assets("pitch");
    const std::string& dir = assets.path;
    const std::string capture = dir + "/out.raw";
    open_output("disk", dir, capture);
    ASSERT_FALSE(output_->silent());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The clip is written in the device's own rate and channel count, so that pitch alone can
    // change the period.
    Mix_QuerySpec(&rate, &format, &channels);
    std::vector<int16_t> square;
    // 50 whole periods, so the loop wraps where a new period would start and adds no false
    // crossing.
    for (int i = 0; i < 64 * 50; ++i)
      for (int k = 0; k < channels; ++k) square.push_back(i % 64 < 32 ? 8000 : -8000);
    write_wav(dir + "/sounds/square.wav", rate, channels, square);

    AudioSource* s = source("Tone", "square", true);
    s->pitch = c.pitch;
    s->play();
    frame();
    ASSERT_GE(channel(*s), 0);
    const auto frame_bytes = uintmax_t(channels) * 2;
    // One second of sound beyond what the file holds now; the bytes already there may be silence
    // from before the source started.
    const uintmax_t enough = fs::file_size(capture) + uintmax_t(rate) * frame_bytes;
    ASSERT_TRUE(frames_until([&] { return fs::file_size(capture) > enough; }));
    close_output();  // flushes the file
    // The source outlives the output, and left playing it would sound in the next round's output
    // as well.
    s->stop();
    frame();

    std::ifstream in(capture, std::ios::binary);
    std::vector<int16_t> out((fs::file_size(capture)) / 2);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * 2));
    size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    // Moves by whole frames, so the index stays on the same channel.
    first += 4096 * size_t(channels);  // well inside the sound
    const size_t span = 8192;
    ASSERT_LT(first + span * channels, out.size());
    int crossings = 0;
    // Looks at one channel and counts changes of sign, of which a period has two. 8192 frames at
    // period 64 hold 128 periods and 256 crossings, and 2 x 8192 / 256 gives 64 again.
    for (size_t f = 1; f < span; ++f)
      if ((out[first + f * channels] >= 0) != (out[first + (f - 1) * channels] >= 0)) ++crossings;
    ASSERT_GT(crossings, 0);
    // The span may start in the middle of a period and miss a crossing: at period 128, 127
    // crossings instead of 128 give 129.0, well within the 3 percent.
    EXPECT_NEAR(2.0 * span / crossings, c.period, c.period * 0.03);
  }
}

TEST_F(SoundTest, MissingClipLogsOnceAndItsSourceStaysSilent) {
  // The same must hold with a device and without one. The log is counted anew in each round, as
  // each has a fresh output.
  for (const char* driver : {"disk", "nonexistent"}) {
    SCOPED_TRACE(driver);
    open_output(driver, kAssets);
    // Starts after the output is open, so nothing logged while opening is counted.
    testing::internal::CaptureStderr();
    AudioSource* loop = source("A", "no_such_clip", true);
    AudioSource* once = source("B", "no_such_clip", false);
    AudioSource* unset = source("C", "", true);
    loop->play();
    once->play();
    unset->play();
    frames(3);
    // Playing the missing clip again must not log it again.
    loop->play();
    frame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "'no_such_clip'"), 1) << err;
    EXPECT_EQ(count_of(err, "no clip"), 1) << err;
    // Two lines in total: one for the missing name, though two sources ask for it, and one for the
    // source with no clip set.
    EXPECT_EQ(count_of(err, "\n"), 2) << err;
    EXPECT_TRUE(loop->playing());
    // The loop still counts as playing but holds no channel.
    EXPECT_EQ(channel(*loop), -1);
    EXPECT_FALSE(once->playing()) << "a one-shot with nothing to play is over at once";
    EXPECT_EQ(output_->channels_in_use(), 0u);
    // Clears the sources, so the next round counts its own alone.
    engine_.world().destroy_scene_objects();
  }
}

TEST_F(SoundTest, OnlyOneOutputHoldsTheMixer) {
  // The second output is still an object that can be used, silent instead of null.
  auto second = SdlAudioOutput::open(kAssets);
  EXPECT_TRUE(second->silent());
  // Destroying the silent one must leave the mixer to the first.
  second.reset();
  EXPECT_FALSE(output_->silent());
  // Once the holder is closed, the mixer can be taken again.
  close_output();
  open_output("disk", kAssets);
  EXPECT_FALSE(output_->silent());
}

// ---------------------------------------------------------------------------
// Without a sound device

class SilentSoundTest : public SoundTest {
 protected:
  // Replaces the base SetUp, which demands a working device. SDL knows no driver of this name, so
  // the output opens silent.
  void SetUp() override {
    set_log_quiet(true);
    open_output("nonexistent", kAssets);
    ASSERT_TRUE(output_->silent());
  }
};

TEST_F(SilentSoundTest, NoDeviceIsOneInfoLineAndSilence) {
  // The line looked for is an info line, which the quiet log of SetUp would hold back.
  set_log_quiet(false);
  testing::internal::CaptureStderr();
  open_output("nonexistent", kAssets);
  const std::string err = testing::internal::GetCapturedStderr();
  set_log_quiet(true);
  EXPECT_TRUE(output_->silent());
  EXPECT_EQ(count_of(err, "\n"), 1) << err;
  EXPECT_EQ(count_of(err, "info"), 1) << err;

  AudioSource* hum = source("Truck", "engine_hum", true);
  hum->play();
  // Ten simulated seconds, several times the length of the hum: a loop does not run out for want
  // of a device.
  frames(600);
  EXPECT_TRUE(hum->playing());
  EXPECT_EQ(channel(*hum), -1);
}

TEST_F(SilentSoundTest, OneShotsEndAfterTheirClipLengthAtTheirPitch) {
  // click.wav lasts 0.06 s; frames are 1/60 s.
  struct Case {
    float pitch;
    int frames;
  };
  // At pitch 1 the clip takes 0.06 x 60 = 3.6 frames, so it is over in the 4th; pitch 2 makes it
  // 1.8 and so 2, pitch 0.5 makes it 7.2 and so 8.
  for (const Case c : {Case{1.0f, 4}, Case{2.0f, 2}, Case{0.5f, 8}}) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    AudioSource* click = source("Button", "click", false);
    click->pitch = c.pitch;
    click->play();
    // The frame that starts the clip does not use up any of its length, so counting begins after
    // it.
    frame();  // starts
    int n = 0;
    // The limit lets a click that does not end fail the comparison below instead of looping on.
    while (click->playing() && n < 100) {
      frame();
      ++n;
    }
    EXPECT_EQ(n, c.frames);
  }
}

TEST_F(SilentSoundTest, PlayingAgainRestartsTheClip) {
  AudioSource* click = source("Button", "click", false);
  click->play();
  // One frame to start and three to play: 0.05 s of 0.06 s are gone and the next frame would end
  // it.
  frames(1 + 3);
  ASSERT_TRUE(click->playing());
  click->play();
  frame();  // restarts
  // Again 0.05 s, counted from the restart. Without it 0.1 s would have passed, and the click
  // would be over.
  frames(3);
  EXPECT_TRUE(click->playing()) << "would have ended here without the restart";
  // The 4th frame after the restart brings it to 0.067 s, past its end.
  frame();
  EXPECT_FALSE(click->playing());
}

TEST_F(SilentSoundTest, WorldTimeScaleDoesNotStretchSounds) {
  engine_.time().time_scale = 0;  // a paused game still hears its UI click end
  AudioSource* click = source("Button", "click", false);
  click->play();
  // One frame to start and the four the click needs at pitch 1, with world time standing still.
  frames(1 + 4);
  EXPECT_FALSE(click->playing());
}

// ---------------------------------------------------------------------------
// The resampling voice

std::vector<int16_t> ramp(int frames, int step = 100) {
  // A sample's value tells where it was read: with step 100, 1800 is clip frame 18 and 150 lies
  // halfway between frames 1 and 2.
  std::vector<int16_t> r;
  for (int i = 0; i < frames; ++i) r.push_back(int16_t(i * step));
  return r;
}

// Renders in small uneven pieces, the way the mixer hands out buffers.
std::vector<int16_t> render(PitchedVoice& v, size_t frames, int channels = 1) {
  std::vector<int16_t> out(frames * channels);
  for (size_t done = 0; done < frames;) {
    // Pieces of at most 7 frames make the voice carry its position from one call to the next; a
    // position lost between calls would show in the samples.
    size_t piece = std::min<size_t>(7, frames - done);
    v.render(out.data() + done * channels, piece);
    done += piece;
  }
  return out;
}

TEST(PitchedVoice, LoopsReadTheClipAtPitchAndWrapSeamlessly) {
  const auto clip = ramp(50);
  // These pitches are exact in binary, so the positions worked out below carry no rounding error.
  for (float pitch : {1.0f, 2.0f, 0.5f, 1.5f}) {
    SCOPED_TRACE("pitch " + std::to_string(pitch));
    PitchedVoice v;
    v.start(clip.data(), clip.size(), 1, true, pitch);
    // Enough output for three rounds of the clip: at pitch 1.5 that is 100 frames.
    const auto out = render(v, size_t(3 * 50 / pitch));
    for (size_t k = 0; k < out.size(); ++k) {
      // Output frame k reads the clip at k x pitch and blends the two neighbours. At pitch 1.5,
      // frame 1 lies at 1.5 and gives 150; at pitch 0.5, frame 99 lies at 49.5, between 4900 and
      // the first sample 0, and gives 2450.
      const double pos = std::fmod(k * double(pitch), 50.0);
      const size_t i = size_t(pos);
      const double next = clip[(i + 1) % 50];  // past the end comes the start again
      ASSERT_EQ(out[k], int16_t(std::lround(clip[i] + (next - clip[i]) * (pos - i)))) << "frame " << k;
    }
    EXPECT_FALSE(v.done());
  }
}

TEST(PitchedVoice, OneShotEndsAfterItsLengthOverPitchThenIsSilent) {
  const auto clip = ramp(50);
  PitchedVoice v;
  // 50 clip frames at pitch 2 last 25 output frames, numbers 0 to 24.
  v.start(clip.data(), clip.size(), 1, false, 2.0f);
  auto head = render(v, 10);
  EXPECT_FALSE(v.done());
  // Output frame 9 reads clip frame 18.
  EXPECT_EQ(head[9], clip[18]);
  auto rest = render(v, 30);
  EXPECT_TRUE(v.done());
  EXPECT_EQ(rest[14], clip[48]);  // frame 24: the last one read
  // The rest of the buffer has to be filled with zeros, not left as it was.
  for (size_t k = 15; k < rest.size(); ++k) ASSERT_EQ(rest[k], 0) << k;
  // A voice that is done can still be asked for sound and gives silence.
  EXPECT_EQ(render(v, 5), std::vector<int16_t>(5, 0));
}

TEST(PitchedVoice, TurningLoopOffLetsTheClipRunToItsEnd) {
  const auto clip = ramp(50);
  PitchedVoice v;
  v.start(clip.data(), clip.size(), 1, true, 1.0f);
  render(v, 60);  // wrapped once, now at frame 10
  v.set_loop(false);
  auto out = render(v, 60);
  // 40 clip frames are left from frame 10, so output 39 is the last sample and output 40 is
  // silence instead of the clip's start.
  EXPECT_EQ(out[39], clip[49]);
  EXPECT_EQ(out[40], 0);
  EXPECT_TRUE(v.done());
}

TEST(PitchedVoice, StereoChannelsStayApart) {
  std::vector<int16_t> clip;
  // Left rises while right falls by the same amount, so mixed or swapped channels would show at
  // once.
  for (int i = 0; i < 40; ++i) {
    clip.push_back(int16_t(i * 10));
    clip.push_back(int16_t(-i * 10));
  }
  PitchedVoice v;
  // The length is given in frames, 40, not in the 80 samples the clip holds.
  v.start(clip.data(), 40, 2, true, 2.0f);
  const auto out = render(v, 10, 2);
  for (int k = 0; k < 10; ++k) {
    // Pitch 2 reads clip frame 2k, whose left sample is 2k x 10.
    EXPECT_EQ(out[2 * k], 20 * k);
    EXPECT_EQ(out[2 * k + 1], -20 * k);
  }
}

TEST(PitchedVoice, PitchIsKeptInRange) {
  const auto clip = ramp(50);
  struct Case {
    float asked;
    int16_t second_frame;  // clip read at position = pitch actually used
  };
  // The second output frame lies at the pitch itself, where the ramp reads 100 x pitch. So 0 and
  // -3 end up at 0.1, 100 at 4, and NAN leaves the voice at 1.
  for (const Case c : {Case{0.0f, 10}, Case{-3.0f, 10}, Case{100.0f, 400}, Case{NAN, 100}}) {
    SCOPED_TRACE("pitch " + std::to_string(c.asked));
    PitchedVoice v;
    v.start(clip.data(), clip.size(), 1, true, 1.0f);
    v.set_pitch(c.asked);
    // The first output frame lies at position 0 whatever the pitch, so the second one is compared.
    EXPECT_EQ(render(v, 2)[1], c.second_frame);
  }
}

// ---------------------------------------------------------------------------
// WAV headers and the generated assets

TEST(WavInfo, ReadsFormatAndLengthAndRefusesWhatIsNotPcmWav) {
  const TempAssets assets("wavinfo");
  const std::string& dir = assets.path;
  // 2205 frames at 22050 Hz make the 0.1 s expected below.
  write_wav(dir + "/sounds/plain.wav", 22050, 1, std::vector<int16_t>(2205, 7));
  // 882 samples in two channels are 441 frames.
  write_wav(dir + "/sounds/extra.wav", 44100, 2, std::vector<int16_t>(882, 7), -1, true);
  write_wav(dir + "/sounds/cut.wav", 22050, 1, std::vector<int16_t>(100, 7), 1000);
  std::ofstream(dir + "/sounds/text.wav") << "not a sound at all, but long enough to read";

  auto plain = read_wav_info(dir + "/sounds/plain.wav");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->sample_rate, 22050);
  EXPECT_EQ(plain->channels, 1);
  EXPECT_EQ(plain->bits_per_sample, 16);
  EXPECT_EQ(plain->frames, 2205u);
  // 12 bytes of RIFF header, 24 of format chunk and 8 of data header.
  EXPECT_EQ(plain->data_offset, 44u);
  EXPECT_DOUBLE_EQ(clip_seconds(dir, "plain"), 0.1);

  auto extra = read_wav_info(dir + "/sounds/extra.wav");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->frames, 441u);
  // The extra chunk takes 8 bytes of header, 3 of content and 1 of padding.
  EXPECT_EQ(extra->data_offset, 44u + 12u);

  auto cut = read_wav_info(dir + "/sounds/cut.wav");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->frames, 100u) << "only what the file holds";

  EXPECT_FALSE(read_wav_info(dir + "/sounds/text.wav"));
  EXPECT_FALSE(read_wav_info(dir + "/sounds/absent.wav"));
  // A clip that cannot be read has length 0 and raises no error.
  EXPECT_EQ(clip_seconds(dir, "absent"), 0.0);
}

// Needs 16-bit samples, since it reads two bytes for each; info has to come from the same file, as
// its offset and length are used unchecked.
std::vector<int16_t> samples_of(const std::string& path, const WavInfo& info) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(std::streamoff(info.data_offset));
  std::vector<int16_t> s(info.frames * info.channels);
  in.read(reinterpret_cast<char*>(s.data()), std::streamsize(s.size() * 2));
  return s;
}

TEST(GeneratedAssets, SoundsAreMono16BitAt22050HzAndLoopsHaveNoSeam) {
  struct Clip {
    const char* name;
    bool loop;
    double min_s, max_s;
  };
  const Clip clips[] = {
      {"engine_hum", true, 1.8, 2.2}, {"hydraulic", true, 1.2, 1.8}, {"music", true, 10, 14},
      {"gravel", false, 1.5, 2.5},    {"click", false, 0.03, 0.1},   {"horn", false, 0.3, 0.8},
      {"success", false, 1.0, 2.0},   {"fail", false, 0.7, 1.3},
  };
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.name);
    const std::string path = clip_path(kAssets, c.name);
    auto info = read_wav_info(path);
    ASSERT_TRUE(info) << path;
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->bits_per_sample, 16);
    EXPECT_EQ(info->sample_rate, 22050);
    EXPECT_GE(info->seconds(), c.min_s);
    EXPECT_LE(info->seconds(), c.max_s);

    // SDL's own reader agrees.
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &buf, &len), nullptr) << SDL_GetError();
    EXPECT_EQ(spec.freq, 22050);
    EXPECT_EQ(spec.channels, 1);
    EXPECT_EQ(spec.format, AUDIO_S16LSB);
    // One channel of 16 bits makes 2 bytes a frame.
    EXPECT_EQ(len, info->frames * 2);
    // SDL allocated the buffer, so SDL has to free it.
    SDL_FreeWAV(buf);

    const auto s = samples_of(path, *info);
    int peak = 0;
    double mean_step = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, std::abs(int(s[i])));
      // The first sample has no predecessor, which is why the mean below divides by one less than
      // the sample count.
      if (i) mean_step += std::abs(s[i] - s[i - 1]);
    }
    mean_step /= double(s.size() - 1);
    // The loudest sample has to pass a quarter of full scale, 8191.
    EXPECT_GT(peak, 32767 / 4) << "audible";
    if (c.loop) {
      // Wrapping from the last sample to the first is an ordinary step, not a click.
      EXPECT_LE(std::abs(s.back() - s.front()), 4 * mean_step);
    } else {
      // One-shots start and end in silence, so they do not click either.
      EXPECT_LE(std::abs(s.front()), 330);
      // 330 is about one percent of full scale.
      EXPECT_LE(std::abs(s.back()), 330);
    }
  }
}

TEST(GeneratedAssets, ImagesHaveTheirSizeAndAlpha) {
  struct Png {
    const char* path;
    uint32_t size;
    bool alpha;
  };
  const Png pngs[] = {
      {"textures/ground", 128, false},  {"textures/grass", 128, false},   {"textures/gravel", 128, false},
      {"textures/sand", 128, false},    {"textures/soil", 128, false},    {"textures/cement", 128, false},
      {"textures/bricks", 256, false},  {"textures/road", 256, false},    {"textures/concrete", 128, false},
      {"textures/stripes", 128, false}, {"textures/marker", 128, true},   {"textures/arrow", 128, true},
      {"textures/belt", 128, false},    {"textures/water", 128, false},   {"textures/metal", 128, false},
      {"textures/rubber", 128, false},  {"textures/glass", 128, true},    {"textures/wood", 128, false},
      {"textures/rock", 128, false},    {"ui/steering_wheel", 256, true}, {"ui/pedal_gas", 128, true},
      {"ui/pedal_brake", 128, true},    {"ui/arrow_left", 128, true},     {"ui/arrow_right", 128, true},
      {"ui/button_round", 128, true},
  };
  for (const Png& p : pngs) {
    SCOPED_TRACE(p.path);
    std::ifstream in(kAssets + "/" + p.path + ".png", std::ios::binary);
    ASSERT_TRUE(in);
    // The first 26 bytes reach just far enough: signature at 0, chunk name at 12, width at 16,
    // height at 20, bit depth at 24 and colour type at 25.
    unsigned char head[26] = {};
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(head), sizeof head));
    ASSERT_EQ(std::memcmp(head, "\x89PNG\r\n\x1a\n", 8), 0);
    ASSERT_EQ(std::memcmp(head + 12, "IHDR", 4), 0);
    // PNG stores numbers with the highest byte first, so 0 0 1 0 reads as 256.
    auto be32 = [&](int o) { return uint32_t(head[o]) << 24 | head[o + 1] << 16 | head[o + 2] << 8 | head[o + 3]; };
    EXPECT_EQ(be32(16), p.size);
    EXPECT_EQ(be32(20), p.size);
    EXPECT_EQ(head[24], 8) << "bit depth";
    // Type 6 is colour with alpha, type 2 colour without; a palette or grey image would fail here.
    EXPECT_EQ(head[25], p.alpha ? 6 : 2) << "colour type";
  }
}

}  // namespace
