/*
 * Runs both directions of voice chat. frame() ages the talking marks, opens the microphone and
 * encoder on entering a room, and passes whole captured chunks to feed(), which decides whether a
 * stream is open and sends its packets. receive() gives each sending slot a speaker on a mixer
 * player, and players are kept for reuse when speakers go. Leaving the room or switching voice off
 * leads to stop(), after which a later frame can start afresh.
 */
#include "net/voice.h"

#include <algorithm>
#include <cmath>

#include "core/console.h"
#include "net/voice_packet.h"
#include "platform/audio_mixer.h"

namespace ewt {

Voice::Voice(VoiceNet& net, AudioMixer& mixer, int voice_bus, VoiceSettings settings, std::unique_ptr<MicSource> mic,
             Clock clock, EncoderFactory encoders)
    : net_(net),
      mixer_(mixer),
      bus_(voice_bus),
      settings_(std::move(settings)),
      mic_(std::move(mic)),
      clock_(std::move(clock)),
      make_encoder_(encoders ? std::move(encoders) : EncoderFactory(make_opus_voice_encoder)) {
  std::string reason;
  // This encoder is only a probe and is discarded at once. The one used for sending is made by
  // open_encoder(), when the microphone's rate is known.
  available = make_encoder_(VoicePacket::RATE, reason) != nullptr;
}

Voice::~Voice() {
  speakers_.clear();
  if (mic_ && mic_->running()) mic_->stop();
}

std::string Voice::mode() const { return settings_.mode ? settings_.mode() : std::string("ptt"); }

bool Voice::open_encoder() {
  // The rate the encoder is set up for: the microphone's, or 48000 without
  // one running (a fed tone is made at that rate).
  const int rate = mic_ && mic_->running() && mic_->rate() > 0 ? mic_->rate() : VoicePacket::RATE;
  std::string reason;
  std::unique_ptr<VoiceEncoder> enc = make_encoder_(rate, reason);
  if (!enc || enc->chunk_size() < 1 || enc->chunk_size() > 3840) return false;
  // The old encoder is replaced only once the new one has passed the checks, so a failure leaves
  // encoder_ and chunk_ as they were.
  encoder_ = std::move(enc);
  chunk_ = encoder_->chunk_size();
  return true;
}

void Voice::start_mic() {
  if (!mic_) {
    // Besides reporting the failure, this flag stops frame() from trying the microphone again on
    // every frame.
    no_mic_ = true;
    return;
  }
  std::string result;
  const bool on = mic_->start(result);
  std::string list;
  for (const std::string& d : mic_->devices()) list += (list.empty() ? "" : ", ") + d;
  Console::line("voice", "mic on: %s, input rate %d, devices [%s]", result.c_str(), mic_->rate(), list.c_str());
  if (!on) {
    no_mic_ = true;
    return;
  }
  if (!open_encoder()) {
    Console::line("voice", "encoder failed");
    no_mic_ = true;
    mic_->stop();  // nothing would drain what it captures
  }
}

void Voice::mark(int slot) {
  // Only a slot's first mark emits the signal. Later packets just renew its 0.4 seconds.
  const bool fresh = talking.find(slot) == talking.end();
  talking[slot] = MARK_S;
  if (fresh) talking_changed.emit();
}

void Voice::send_packet(const std::string& packet) {
  Value msg;
  msg.set("k", Value("v"));
  msg.set("p", Value(Bytes(packet.begin(), packet.end())));
  net_.send(msg);
  mark(net_.my_slot());
}

void Voice::end_stream() {
  if (!sending_) return;
  sending_ = false;
  const double now = now_s();
  // The end header carries the number of the stream being closed and its frame count, so stream_
  // advances only afterwards.
  send_packet(VoicePacket::end_header(stream_, frame_, t0_, now));
  ++stream_;
}

void Voice::feed(const float* pairs, int frames) {
  if (!encoder_ || !encoder_->take(pairs, frames)) return;
  // A loud chunk sets 0.7 seconds and each quiet one takes off 0.02, so open mic goes on for about
  // 35 quiet chunks and does not cut the pauses between words.
  if (encoder_->peak() >= VOX_LEVEL) {
    hang_ = VOX_HANG;
  } else {
    hang_ -= FRAME_S;
  }
  const bool want = mode() == "ptt" ? hold : (mic_on && hang_ > 0.0);
  if (want && !sending_) {
    sending_ = true;
    frame_ = 0;
    t0_ = now_s();
    // The coder starts each stream without history, and the start header goes out before frame 0.
    encoder_->reset();
    send_packet(VoicePacket::start_header(stream_, t0_));
  } else if (!want && sending_) {
    end_stream();
  }
  if (!sending_) return;
  const std::string packet = encoder_->encode(VoicePacket::prefix(frame_, stream_));
  if (!packet.empty()) send_packet(packet);
  // The number advances even when encoding failed, so the lost frame shows as a gap in the
  // numbering.
  ++frame_;
}

void Voice::receive(int slot, const std::string& packet) {
  if (!available || mode() == "off") return;
  // Speakers only for the room's players: a relay cannot ask for more.
  if (slot < 0 || slot > 7 || !net_.has_peer(slot) || slot == net_.my_slot()) return;
  const VoicePacket::Parsed p = VoicePacket::parse(packet);
  if (p.kind == VoicePacket::Kind::Dropped || p.kind == VoicePacket::Kind::BadHeader) return;
  auto it = speakers_.find(slot);
  if (it == speakers_.end()) {
    int player = -1;
    if (!free_players_.empty()) {
      player = free_players_.back();
      free_players_.pop_back();
    } else {
      player = mixer_.create_player(bus_);
    }
    if (player < 0) return;
    it = speakers_.emplace(slot, std::make_unique<VoiceSpeaker>(mixer_, player)).first;
  }
  double v = settings_.volume ? settings_.volume() : 1.0;
  if (!std::isfinite(v)) v = 1.0;
  // The volume is read again for each packet, so a changed setting takes effect with the speaker's
  // next one. A missing or non-finite setting counts as 1.0.
  mixer_.set_volume_db(it->second->player(), linear_to_db(std::clamp(v, 0.0, 1.5)));
  it->second->packet(p);
  mark(slot);
}

void Voice::left(int slot) {
  auto it = speakers_.find(slot);
  if (it == speakers_.end()) return;
  // The player's number is saved before the erase destroys the speaker that holds it.
  free_players_.push_back(it->second->player());
  speakers_.erase(it);  // stops and empties its player
}

void Voice::stop() {
  // This comes first because the end header it sends also marks our own slot; the clearing of
  // talking below then removes that mark too.
  end_stream();
  if (mic_ && mic_->running()) mic_->stop();
  encoder_.reset();
  chunk_ = 0;
  no_mic_ = false;
  hang_ = 0.0;
  for (auto& [slot, sp] : speakers_) free_players_.push_back(sp->player());
  speakers_.clear();
  if (!talking.empty()) {
    talking.clear();
    talking_changed.emit();
  }
}

const VoiceSpeaker* Voice::speaker(int slot) const {
  auto it = speakers_.find(slot);
  return it == speakers_.end() ? nullptr : it->second.get();
}

void Voice::frame(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  bool ran_out = false;
  for (auto it = talking.begin(); it != talking.end();) {
    it->second -= dt;
    if (it->second <= 0.0) {
      it = talking.erase(it);
      ran_out = true;
    } else {
      ++it;
    }
  }
  if (ran_out) talking_changed.emit();

  if (!net_.in_room() || mode() == "off" || !available) {
    // Calling stop() only when something is open keeps idle frames from repeating the work.
    // Clearing no_mic_ below allows a new attempt in the next room.
    if (encoder_ || !speakers_.empty() || sending_ || (mic_ && mic_->running())) stop();
    no_mic_ = false;
    return;
  }
  for (auto& [slot, sp] : speakers_) sp->update();
  if (!encoder_) {
    if (!no_mic_) start_mic();
    return;
  }
  if (!mic_ || !mic_->running()) return;
  // Whole chunks only; the rest stays queued for the next frame.
  while (mic_->waiting() >= chunk_) {
    mono_.resize(static_cast<std::size_t>(chunk_));
    const int got = mic_->pull(mono_.data(), chunk_);
    if (got != chunk_) break;
    pairs_.resize(static_cast<std::size_t>(chunk_) * 2);
    // feed() takes stereo pairs, so the mono sample fills both sides; averaging them in the
    // encoder gives the same sample back.
    for (int i = 0; i < chunk_; ++i) pairs_[2 * i] = pairs_[2 * i + 1] = mono_[static_cast<std::size_t>(i)];
    feed(pairs_.data(), chunk_);
  }
}

}  // namespace ewt
