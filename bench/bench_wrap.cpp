// Long words in the real window: a dictionary grid of 40 rows, each holding a
// headword of 9,999 bytes without a blank, in the viewer's frame size and
// column widths. Each run gives the rows new words (nothing measured before
// can be reused), sizes them as a search does (one band, auto-sized rows)
// and repaints the window (wxGrid::Update paints what sizing invalidated
// before returning). The goal, the median of the runs, is timed on random
// letters a to z, with the ligatures they make ("fi", "fl", "ff": fewer
// widths than characters); letters without them are timed too, for what
// they show.
//
//   bench_wrap [RUNS]   (101 runs of each kind without RUNS)
#include "MyGridCellAttrProvider.h"
#include "QuilloGrid.h"
#include "WrappingRenderer.h"

#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

const int kRows = 40;
const size_t kWordBytes = 9999;
// Runs of each kind: a run takes about 10 ms; a hundred keep the median
// steady, and the p99 printed beside it is the second slowest rather than
// the slowest.
const int kRuns = 101;

// A word of kWordBytes letters of alphabet, in no order.
wxString LongWord(std::mt19937 &random, const char *alphabet)
{
    std::uniform_int_distribution<size_t> letter(0, strlen(alphabet) - 1);
    std::string word(kWordBytes, 'a');
    for (char &c : word)
        c = alphabet[letter(random)];
    return wxString::FromAscii(word.c_str());
}

}  // namespace

class WrapApp : public wxApp {
public:
    bool OnInit() override
    {
        runs = argc > 1 ? std::max(1, std::atoi(argv[1].c_str())) : kRuns;
        delete wxLog::SetActiveTarget(new wxLogStderr);
        frame = new wxFrame(nullptr, wxID_ANY, "bench wrap", wxPoint(0, 0), wxSize(480, 420));
        grid = new QuilloGrid(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
        grid->CreateGrid(kRows, 2);
        grid->GetTable()->SetAttrProvider(new MyGridCellAttrProvider(new WrappingRenderer(grid->TextSizes())));
        grid->SetRowLabelSize(0);
        grid->SetColLabelSize(0);
        grid->SetDefaultRowSize(20, true);
        grid->SetColSize(0, 160);  // the viewer's default headword column
        grid->SetColSize(1, 300);
        frame->Show();
        CallAfter(&WrapApp::Measure);
        return true;
    }

private:
    void Pump()
    {
        for (int i = 0; i < 20; i++)
            wxYield();
    }

    // One run: new words of alphabet, the band sized, the window painted;
    // in ms, the sizing alone in *sizing.
    double Run(std::mt19937 &random, const char *alphabet, double *sizing)
    {
        for (int row = 0; row < kRows; row++) {
            grid->SetCellValue(row, 0, LongWord(random, alphabet));
            grid->SetCellValue(row, 1, wxString::Format("translation %d", row));
        }
        Pump();
        const auto t0 = std::chrono::steady_clock::now();
        grid->BeginBatch();
        grid->AutoSizeRowBand(0, kRows);
        grid->EndBatch();
        const auto sized = std::chrono::steady_clock::now();
        grid->ForceRefresh();
        grid->Update();
        const auto t1 = std::chrono::steady_clock::now();
        *sizing = std::chrono::duration<double, std::milli>(sized - t0).count();
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    }

    // The median time of the runs on words of alphabet, told as an INFO line
    // with the p99.
    double Time(const char *what, const char *alphabet)
    {
        std::mt19937 random(14);
        std::vector<double> times, sizing(static_cast<size_t>(runs));
        for (int i = 0; i < runs; i++)
            times.push_back(Run(random, alphabet, &sizing[size_t(i)]));
        std::sort(times.begin(), times.end());
        std::sort(sizing.begin(), sizing.end());
        const double median = times[times.size() / 2];
        const double p99 = times[std::min(times.size() - 1, size_t(0.99 * double(times.size() - 1) + 0.5))];
        std::printf("INFO long words, %s: %d rows of %zu-byte words in a %d px column (the last run's first row "
                    "%d px high); %d runs: median %.2f ms (sizing %.2f ms), p99 %.2f ms, min %.2f ms, max %.2f ms\n",
                    what, kRows, kWordBytes, grid->GetColSize(0), grid->GetRowSize(0), runs, median,
                    sizing[sizing.size() / 2], p99, times.front(), times.back());
        return median;
    }

    void Measure()
    {
        Pump();
        Time("letters without ligatures", "abcdeghijkmnopqrstuvwxyz");
        const double median = Time("letters a to z", "abcdefghijklmnopqrstuvwxyz");
        std::printf("RESULT|9 long words: 40 rows of 9,999-byte words drawn|%.2f|ms|16|%s\n", median,
                    median <= 16 ? "met" : "missed");
        std::fflush(stdout);
        frame->Destroy();
        ExitMainLoop();
    }

    int runs = kRuns;
    wxFrame *frame = nullptr;
    QuilloGrid *grid = nullptr;
};

wxIMPLEMENT_APP(WrapApp);
