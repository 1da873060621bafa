// Keystrokes in the real window: the search panel in a frame on the (virtual)
// display, the 5,000,000-line dictionary loaded, words typed one character at
// a time. Each keystroke is timed from the text change to the grid repainted
// (wxGrid::Update paints what the change invalidated before returning), with
// and without row auto-sizing. Between two keys, as in the pause a typist
// leaves, the window gets its idle time: what a keystroke leaves to it (the
// rows of the band the grid does not show) is done and drawn, and timed
// apart.
//
// The auto-sized keystrokes are typed again without the lemmas: on the same
// text and index seen through a folder of links (DIR/plain) that holds no
// forms and names no Hunspell dictionary, in turns with the dictionary
// that has them.
//
//   bench_keys DIR [--auto-sized]   (DIR as for bench_model; --auto-sized:
//                                    only the auto-sized keystrokes)
#include "AllocatorSettings.h"
#include "BigGridTable.h"
#include "QuilloPanel.h"
#include "QuilloTextCtrl.h"
#include "WordOffers.h"

#include <wx/grid.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> ReadWords(const std::string &path, size_t max)
{
    std::vector<std::string> out;
    FILE *f = std::fopen(path.c_str(), "rb");
    char buf[1024];
    while (f && out.size() < max && std::fgets(buf, sizeof buf, f)) {
        std::string w(buf);
        while (!w.empty() && (w.back() == '\n' || w.back() == '\r'))
            w.pop_back();
        out.push_back(w);
    }
    if (f)
        std::fclose(f);
    return out;
}

// The q-quantile of v; with nothing timed, infinity, so that no goal is met
// by typing nothing.
double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return std::numeric_limits<double>::infinity();
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

}  // namespace

class KeysApp : public wxApp {
public:
    bool OnInit() override
    {
        if (argc < 2)
            return false;
        ApplyAllocatorSettings();
        dir = argv[1].ToStdString();
        onlyAutoSized = argc > 2 && argv[2] == "--auto-sized";
        // Pictures the panel cannot find are told on standard error, not in
        // a dialog that would wait for a click.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        frame = new wxFrame(nullptr, wxID_ANY, "bench keys", wxPoint(0, 0), wxSize(480, 420));
        panel = new QuilloPanel(frame, wxID_ANY);
        frame->Show();
        CallAfter(&KeysApp::Measure);
        return true;
    }

    int OnExit() override { return status; }

private:
    void Pump()
    {
        for (int i = 0; i < 20; i++)
            wxYield();
    }

    // The rows found by the typed words, in the order typed (with auto-sizing).
    std::vector<int> found;
    // Of each keystroke's time, the part before the repaint: the lookup,
    // the rows sized, the window moved (the last Type only).
    std::vector<double> searchTimes;
    // Of each keystroke, the work left to idle time, timed apart.
    std::vector<double> idleTimes;

    // The folder of links to the dictionary without its sources of forms;
    // "" when it cannot be made.
    std::string PlainFolder() const
    {
        const std::string plain = dir + "/plain";
        mkdir(plain.c_str(), 0755);
        for (const char *name : {"skew.txt", "skew.ind"}) {
            const std::string link = plain + "/" + name, target = dir + "/" + name;
            unlink(link.c_str());
            if (symlink(target.c_str(), link.c_str()) != 0)
                return std::string();
        }
        return plain;
    }

    std::vector<double> Type(bool autoSize, const std::vector<std::string> &words, const std::string &folder = "")
    {
        searchTimes.clear();
        idleTimes.clear();
        DictionaryDescriptor d;
        d.basePath = (folder.empty() ? dir : folder) + "/skew";
        d.collationPath = dir + "/lang.bench";
        d.rowHeight = 20;
        d.autoSizeRows = autoSize;
        panel->table->OpenDictionary(d);
        // Every keystroke looks up the word's lemmas too: the lookup follows
        // the dictionary, whose forms and Hunspell dictionary are read first.
        panel->Offers().Follow(*panel->table);
        while (panel->Offers().Open() && !panel->Offers().Ready())
            wxMilliSleep(10);
        panel->SendSizeEvent();
        Pump();
        std::vector<double> times;
        for (const std::string &w : words) {
            panel->searchBox->ChangeValue(wxString());
            for (size_t n = 1; n <= w.size(); n++) {
                wxString text(w.data(), wxConvISO8859_1, n);
                auto t0 = std::chrono::steady_clock::now();
                panel->searchBox->SetValue(text);  // sends the text-changed event
                auto searched = std::chrono::steady_clock::now();
                panel->grid->Update();
                auto t1 = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                searchTimes.push_back(std::chrono::duration<double, std::milli>(searched - t0).count());
                if (autoSize)
                    found.push_back(panel->topRow);
                // The time a typist leaves before the next key: what the
                // keystroke left to idle time is done and drawn.
                for (int k = 0; k < 1000 && wxTheApp->ProcessIdle(); k++) {
                }
                panel->grid->Update();
                auto t2 = std::chrono::steady_clock::now();
                idleTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
            }
        }
        return times;
    }

    void Measure()
    {
        Pump();
        std::vector<std::string> words = ReadWords(dir + "/words.txt", 4000);
        // Every tenth word: present and absent ones alike.
        std::vector<std::string> typed;
        for (size_t i = 0; i < words.size(); i += 10)
            typed.push_back(words[i]);
        if (onlyAutoSized) {
            AutoSizedWithAndWithoutLemmas(typed);
            std::fflush(stdout);
            frame->Destroy();
            ExitMainLoop();
            return;
        }
        for (bool autoSize : {false, true}) {
            std::vector<double> t = Type(autoSize, typed);
            double p99 = Quantile(t, 0.99);
            std::printf("INFO keystrokes%s: %zu, median %.2f ms, p99 %.2f ms, max %.2f ms; before the repaint"
                        " median %.2f ms, p99 %.2f ms\n",
                        autoSize ? " with row auto-sizing" : "", t.size(), Quantile(t, 0.5), p99,
                        Quantile(t, 1.0), Quantile(searchTimes, 0.5), Quantile(searchTimes, 0.99));
            std::printf("INFO   after each key, idle time's work and its repaint (untimed above): median %.2f ms,"
                        " p99 %.2f ms, max %.2f ms\n",
                        Quantile(idleTimes, 0.5), Quantile(idleTimes, 0.99), Quantile(idleTimes, 1.0));
            // Auto-sized rows: half the budget, as the window grid holds
            // the sized rows' heights for its window only.
            const double goal = autoSize ? 8 : 16;
            std::printf("RESULT|6%s keystroke p99%s|%.2f|ms|%g|%s\n", autoSize ? "b" : "a",
                        autoSize ? ", auto-sized rows" : "", p99, goal, p99 <= goal ? "met" : "missed");
        }
        AutoSizedWithAndWithoutLemmas(typed);
        TypeWithTenDictionaries(typed);
        Floor(panel->table->GetNumberRows());
        std::fflush(stdout);
        frame->Destroy();
        ExitMainLoop();
    }

    // The auto-sized keystrokes with the lemmas looked up and without, in
    // three turns each: what the lemmas cost of goal 6b.
    void AutoSizedWithAndWithoutLemmas(const std::vector<std::string> &typed)
    {
        const std::string plain = PlainFolder();
        if (plain.empty()) {
            std::printf("INFO auto-sized keystrokes without the lemmas: no folder of links in %s\n", dir.c_str());
            return;
        }
        // The rows found stay those of goal 6b's keystrokes, for Floor.
        const std::vector<int> kept = found;
        std::vector<double> with, without;
        for (int turn = 0; turn < 3; turn++) {
            const std::vector<double> a = Type(true, typed);
            with.insert(with.end(), a.begin(), a.end());
            const std::vector<double> b = Type(true, typed, plain);
            without.insert(without.end(), b.begin(), b.end());
        }
        found = kept;
        const double p99With = Quantile(with, 0.99), p99Without = Quantile(without, 0.99);
        std::printf("INFO auto-sized keystrokes in three turns: with the lemmas median %.2f ms, p99 %.2f ms; "
                    "without median %.2f ms, p99 %.2f ms; the lemmas cost %.2f ms of the p99 (%.0f %%)\n",
                    Quantile(with, 0.5), p99With, Quantile(without, 0.5), p99Without, p99With - p99Without,
                    100.0 * (p99With - p99Without) / p99With);
    }

    // The same words typed with ten dictionaries configured, each with a
    // probe for its button's mark. All ten are the 5,000,000-line one: the
    // largest index ten times, and every mark a full lookup.
    void TypeWithTenDictionaries(const std::vector<std::string> &typed)
    {
        DictionaryDescriptor d;
        d.basePath = dir + "/skew";
        d.collationPath = dir + "/lang.bench";
        size_t bytes = 0;
        for (int32_t i = 0; i < kMaxDictionaries; i++) {
            d.name = "Skew " + std::to_string(i + 1);
            panel->Bar().AddDictionary(d);
            bytes += panel->Bar().Probe(i)->MemoryBytes();
        }
        std::vector<double> t = Type(false, typed);
        const double p99 = Quantile(t, 0.99);
        std::printf("INFO keystrokes with ten dictionaries: %zu, median %.2f ms, p99 %.2f ms, max %.2f ms; "
                    "their probes hold %.1f MiB (%.1f MiB each)\n",
                    t.size(), Quantile(t, 0.5), p99, Quantile(t, 1.0), double(bytes) / 1048576.0,
                    double(bytes) / 1048576.0 / kMaxDictionaries);
        std::printf("RESULT|6d keystroke p99, ten dictionaries|%.2f|ms|16|%s\n", p99,
                    p99 <= 16 ? "met" : "missed");
        // The last headword of the largest group, and the same word made
        // absent: the probes bisect that group at every keystroke past its
        // fourth unit.
        std::vector<std::string> worst = ReadWords(dir + "/worst.txt", 1);
        if (!worst.empty()) {
            worst.push_back(worst[0] + "zz");
            const std::vector<double> w = Type(false, worst);
            std::printf("INFO ten dictionaries, the largest group's last headword typed: max %.2f ms\n",
                        Quantile(w, 1.0));
        }
    }

    // What the toolkit alone costs: a bare grid over as many empty rows,
    // given new heights for the same bands of rows the keystrokes sized (the
    // rows each band adds to those sized before), then repainted.
    void Floor(int rows)
    {
        wxFrame *bare = new wxFrame(nullptr, wxID_ANY, "bare grid", wxPoint(0, 0), wxSize(480, 420));
        wxGrid *grid = new wxGrid(bare, wxID_ANY);
        grid->SetTable(new EmptyTable(rows), true);
        grid->SetDefaultRowSize(20, true);
        bare->Show();
        Pump();
        std::vector<char> sized(size_t(rows), 0);
        std::vector<double> times;
        for (int row : found) {
            if (row < 0 || row >= rows)
                continue;
            auto t0 = std::chrono::steady_clock::now();
            grid->BeginBatch();
            for (int r = std::max(0, row - 10); r < std::min(rows, row + 50); r++) {
                if (!sized[size_t(r)]) {
                    grid->SetRowSize(r, 36);
                    sized[size_t(r)] = 1;
                }
            }
            grid->EndBatch();
            grid->MakeCellVisible(row, 0);
            grid->Update();
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        std::printf("INFO toolkit alone, the same bands sized on a bare grid of %d rows: median %.2f ms, "
                    "p99 %.2f ms, max %.2f ms\n",
                    rows, Quantile(times, 0.5), Quantile(times, 0.99), Quantile(times, 1.0));
        bare->Destroy();
    }

    class EmptyTable : public wxGridTableBase {
    public:
        explicit EmptyTable(int rows) : rows_(rows) {}
        int GetNumberRows() override { return rows_; }
        int GetNumberCols() override { return 2; }
        wxString GetValue(int, int) override { return wxString(); }
        void SetValue(int, int, const wxString &) override {}

    private:
        int rows_;
    };

    std::string dir;
    bool onlyAutoSized = false;
    wxFrame *frame = nullptr;
    QuilloPanel *panel = nullptr;
    int status = 0;
};

wxIMPLEMENT_APP(KeysApp);
