// The registry hive with many values or subkeys in one key: reading its text, finding one
// name among many, and copying it as every change does. Each should grow as n log n (or
// log n for a lookup), never as n squared.
#include <benchmark/benchmark.h>

#include <string>

#include "win32/advapi32/Hive.h"

namespace {

using lumeno::win32::Hive;
using lumeno::win32::HiveKey;

// Names in an order other than their own, as a hive written by hand may hold them.
std::string Name(long i, long n) { return "n" + std::to_string((i * 7919) % n); }

std::string WideValues(long n) {
    std::string text = "LUMENO REGISTRY 1\n[Wide]\n";
    for (long i = 0; i < n; ++i) text += "\"" + Name(i, n) + "\"=dword:00000001\n";
    return text;
}

std::string WideSubkeys(long n) {
    std::string text = "LUMENO REGISTRY 1\n";
    for (long i = 0; i < n; ++i) text += "[Wide\\\\" + Name(i, n) + "]\n";
    return text;
}

template <std::string (*Text)(long)>
void ParseWide(benchmark::State& state) {
    const std::string text = Text(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Hive::Parse(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK_TEMPLATE(ParseWide, WideValues)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity();
BENCHMARK_TEMPLATE(ParseWide, WideSubkeys)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity();

void FindAmongMany(benchmark::State& state) {
    const long n = state.range(0);
    const Hive hive = *Hive::Parse(WideValues(n)).hive;
    const Hive keys = *Hive::Parse(WideSubkeys(n)).hive;
    const HiveKey& values = *hive.Find({u"Wide"});
    const HiveKey& subkeys = *keys.Find({u"WIDE"});
    const std::string probe = Name(n / 2, n);
    const std::u16string name(probe.begin(), probe.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(values.FindValue(name));
        benchmark::DoNotOptimize(subkeys.FindSubkey(name));
    }
    state.SetComplexityN(n);
}
BENCHMARK(FindAmongMany)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void CopyWide(benchmark::State& state) {
    const Hive hive = *Hive::Parse(WideValues(state.range(0))).hive;
    for (auto _ : state) {
        Hive copy = hive;
        benchmark::DoNotOptimize(copy);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(CopyWide)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace
