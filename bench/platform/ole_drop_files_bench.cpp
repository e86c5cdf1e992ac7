// Reading a drop's file list the way the toolkit does: GetData for CF_HDROP,
// the count, then each path into a 65536-unit buffer, ReleaseStgMedium.
// DragQueryFileW walks the block from its start on every call, as Windows
// does, so the cost grows with the square of the number of files.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/ole32/data_object.h"
#include "platform/kernel32/kernel32.h"
#include "platform/shell32/shell32.h"

namespace {

void readDroppedFiles(benchmark::State& state) {
    std::vector<std::u16string> paths;
    for (int i = 0; i < state.range(0); ++i)
        paths.push_back(u"/home/user/Pictures/holiday-" + std::u16string(1, u'a' + i % 26) + u"/photo.png");
    IDataObject* data = platform::createFileDataObject(paths);
    std::u16string buffer(65536, u'\0');
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    for (auto _ : state) {
        STGMEDIUM medium{};
        data->lpVtbl->GetData(data, &format, &medium);
        auto drop = static_cast<HDROP>(medium.hGlobal);
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        UINT total = 0;
        for (UINT i = 0; i < count; ++i) total += DragQueryFileW(drop, i, buffer.data(), 65536);
        benchmark::DoNotOptimize(total);
        ReleaseStgMedium(&medium);
    }
    data->lpVtbl->Release(data);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(readDroppedFiles)->Arg(2)->Arg(100)->Arg(1000);
BENCHMARK_MAIN();
