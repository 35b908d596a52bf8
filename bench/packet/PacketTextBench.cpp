// Rates of the packet record's operations on a typical alert and on a 64 Ki-unit record,
// beside one std::u16string::find over the same text: every operation is a few linear
// scans, so each should stay within a small factor of that baseline.
#include <benchmark/benchmark.h>

#include <string>

#include "packet/PacketText.h"

namespace {

const std::u16string kAlertFields =
    u"<GBN>2005</GBN><SEQ>48213</SEQ><ROOM>1207</ROOM><CODE>005930</CODE>"
    u"<NAME>\uC0BC\uC131\uC804\uC790</NAME><PRICE>71,400</PRICE><RATE>+2.36</RATE>"
    u"<VOL>12,408,331</VOL><TIME>10:42:17</TIME><KIND>3</KIND>"
    u"<TITLE>\uAE09\uB4F1 \uC54C\uB9BC</TITLE>"
    u"<MSG>\uC0BC\uC131\uC804\uC790 \uB3CC\uD30C \"71,400\" \uAC70\uB798\uB7C9 \uAE09\uC99D, "
    u"\uBAA9\uD45C\uAC00 75,000 (C:\\alerts\\today)</MSG>"
    u"<URL>chat?seq=1207</URL><USER>trader_kim</USER><NICK>\uAE40\uD22C\uC790</NICK>"
    u"<CLOSESEC>7</CLOSESEC><SOUND>1</SOUND><TP>2</TP><XX>1620</XX><YY>880</YY><WW>300</WW>"
    u"<HH>120</HH>";

std::u16string AlertRecord() { return u"<PKT>" + kAlertFields + u"</PKT>"; }

// Chat history filler in front, the alert's fields at the end, so that lookups scan
// nearly the whole text.
std::u16string LargeRecord() {
    std::u16string text = u"<PKT>";
    for (int i = 0; text.size() + kAlertFields.size() + 6 < 65536; ++i) {
        const std::u16string tag = u"L" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        text += u"<" + tag + u">\uB300\uD654 line " + std::u16string(i % 40 + 10, u'x') + u" ok</" +
                tag + u">";
    }
    text += kAlertFields + u"</PKT>";
    return text;
}

void Measured(benchmark::State& state, size_t units) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * units * sizeof(char16_t)));
    state.counters["units"] = static_cast<double>(units);
}

void Find(benchmark::State& state, const std::u16string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(text.find(u"</PKT>"));
    Measured(state, text.size());
}

void GetValue(benchmark::State& state, const std::u16string& text) {
    const PacketText packet(text);
    for (auto _ : state) benchmark::DoNotOptimize(packet.GetValue(u"HH"));
    Measured(state, text.size());
}

void GetNumber(benchmark::State& state, const std::u16string& text) {
    const PacketText packet(text);
    for (auto _ : state) benchmark::DoNotOptimize(packet.GetNumber(u"HH"));
    Measured(state, text.size());
}

void SetValue(benchmark::State& state, const std::u16string& text) {
    PacketText packet(text);
    for (auto _ : state) packet.SetValue(u"XX", u"1620");
    Measured(state, text.size());
}

void GetScriptText(benchmark::State& state, const std::u16string& text) {
    const PacketText packet(text);
    for (auto _ : state) benchmark::DoNotOptimize(packet.GetScriptText());
    Measured(state, text.size());
}

void ToUtf8(benchmark::State& state, const std::u16string& text) {
    const PacketText packet(text);
    size_t length = 0;
    for (auto _ : state) benchmark::DoNotOptimize(packet.ToUtf8(length));
    Measured(state, text.size());
}

#define LUMENO_PACKET_BENCH(op)                  \
    BENCHMARK_CAPTURE(op, alert, AlertRecord()); \
    BENCHMARK_CAPTURE(op, large, LargeRecord())

LUMENO_PACKET_BENCH(Find);
LUMENO_PACKET_BENCH(GetValue);
LUMENO_PACKET_BENCH(GetNumber);
LUMENO_PACKET_BENCH(SetValue);
LUMENO_PACKET_BENCH(GetScriptText);
LUMENO_PACKET_BENCH(ToUtf8);

// A value made of many open tags, followed by as many again: every "<T>" after the field
// begins a long near-copy of it. Removal must stay linear in the record's length.
std::u16string NearCopies(size_t units) {
    const size_t repeats = units / 6;
    std::u16string openTags;
    for (size_t i = 0; i < repeats; ++i) openTags += u"<T>";
    return u"<PKT><T>" + openTags + u"x</T>" + openTags + u"y</PKT>";
}

void RemoveNearCopies(benchmark::State& state) {
    const std::u16string text = NearCopies(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        PacketText packet(text);
        state.ResumeTiming();
        packet.RemoveValue(u"T");
    }
    state.SetComplexityN(state.range(0));
    Measured(state, text.size());
}
BENCHMARK(RemoveNearCopies)->RangeMultiplier(4)->Range(4 << 10, 256 << 10)->Complexity();

}  // namespace
