// QuilloPanel::LoadConfiguration: applies "Quillo.ini" (read by
// ConfigParser) to the panel, its grid, the row colours and the table.
#include "QuilloPanel.h"

#include "BigGridTable.h"
#include "ConfigParser.h"
#include "MyGridCellAttrProvider.h"
#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/grid.h>

namespace {

Rgb ToRgb(const wxColour &c)
{
    return Rgb{c.Red(), c.Green(), c.Blue()};
}

// The casts keep only the low eight bits, so a channel of 256 would come out as 0: callers pass
// channels from 0 to 255.
wxColour ToColour(const Rgb &c)
{
    return wxColour(static_cast<unsigned char>(c.red), static_cast<unsigned char>(c.green),
                    static_cast<unsigned char>(c.blue));
}

// One button per configured dictionary, up to the panel's ten.
void AddDictionaries(QuilloPanel *panel, const std::vector<DictionaryDescriptor> &dictionaries)
{
    panel->dictionaryCount = 0;
    // Dictionaries are offered in the order of the configuration, and the first one refused ends
    // the loop, so those after it are not tried.
    for (const DictionaryDescriptor &d : dictionaries) {
        if (!panel->Bar().AddDictionary(d))
            break;
    }
}

// Moves the frame and leaves its size to the panel's timer.
void ApplyGeometry(QuilloPanel *panel, const ConfigSetting &s)
{
    int screenWidth = 0, screenHeight = 0;
    wxDisplaySize(&screenWidth, &screenHeight);
    // The numbers from the file are fitted to the present screen first. Column width and position
    // take effect at once, while width and height are only stored as pending.
    const Geometry g = CorrectGeometry(s.numbers, screenWidth, screenHeight);
    panel->grid->SetColSize(0, g.column);
    panel->GetParent()->Move(g.x, g.y);
    panel->pendingWidth = g.width;
    panel->pendingHeight = g.height;
    panel->pendingResize = 1;
    panel->geometryFromConfig = true;
}

void ApplyColour(QuilloPanel *panel, const ConfigSetting &s)
{
    // The base is the panel's own colour, not the grid's. This function changes only the grid and
    // the provider, so one colour setting does not shift the base of the next.
    const Rgb base = ToRgb(s.BasedOnBackground() ? panel->GetBackgroundColour()
                                                 : panel->GetForegroundColour());
    const wxColour colour = ToColour(ResolveColour(s, base));
    wxGrid *grid = panel->grid;
    // Colours of odd rows live in the provider, not in the grid. The cast gives null for a missing
    // provider or one of another type, and an odd-row setting then has no effect.
    auto *provider = dynamic_cast<MyGridCellAttrProvider *>(panel->table->GetAttrProvider());
    if (s.kind == ConfigSetting::Kind::GridColour)
        grid->SetGridLineColour(colour);
    else if (s.kind == ConfigSetting::Kind::EvenBackground)
        grid->SetDefaultCellBackgroundColour(colour);
    else if (s.kind == ConfigSetting::Kind::EvenText)
        grid->SetDefaultCellTextColour(colour);
    else if (s.kind == ConfigSetting::Kind::OddBackground && provider)
        provider->SetOddRowBackgroundColour(colour);
    else if (s.kind == ConfigSetting::Kind::OddText && provider)
        provider->SetOddRowTextColour(colour);
}

void ApplySettings(QuilloPanel *panel, const std::vector<ConfigSetting> &settings)
{
    // Settings take effect in list order, so of two with the same kind the later one wins.
    for (const ConfigSetting &s : settings) {
        switch (s.kind) {
        case ConfigSetting::Kind::Geometry:
            ApplyGeometry(panel, s);
            break;
        case ConfigSetting::Kind::DrawGrid:
            panel->grid->EnableGridLines(s.numbers[0] != 0);
            break;
        // Every kind without a case above is taken for a colour. A new kind that is not one needs
        // its own case, or its numbers would be resolved as a colour.
        default:
            ApplyColour(panel, s);
            break;
        }
    }
}

// Puts the recode file's pairs in force; nothing changes when it cannot be
// read.
void LoadRecodePairs(BigGridTable *table, const std::string &path)
{
    std::string recode;
    if (!ReadFileBytes(path, &recode))
        return;
    // The loop below uses the pair's number as index into recodeFrom and recodeTo, so it relies on
    // ParseRecode keeping to the limit passed here.
    const auto pairs = ParseRecode(recode, DictionaryModel::kRecodePairs);
    for (size_t i = 0; i < pairs.size(); i++) {
        table->recodeFrom[i] = std::string(1, pairs[i].first);
        table->recodeTo[i] = std::string(1, pairs[i].second);
    }
    table->recodeCount = static_cast<int32_t>(pairs.size());
    // A file that can be read but yields no pairs still turns recoding on, with a count of 0.
    table->recodeActive = true;
}

} // namespace

// The file name is relative, so the dictionary folder must already be the working directory.
// Without a readable file the panel stays as it was: no buttons are added and no dictionary is
// selected.
void QuilloPanel::LoadConfiguration(bool windowsVariant)
{
    std::string text;
    if (!ReadFileBytes("Quillo.ini", &text))
        return;
    const ConfigFile config = ParseConfig(text, windowsVariant);
    AddDictionaries(this, config.dictionaries);
    ApplySettings(this, config.settings);

    // The buttons and settings must be in place by now, because the command that follows selects
    // the first dictionary. Until then -1 says that none is current.
    currentDictionary = -1;
    HandleCommand(kFirstDictionaryId);
    bar.LightButtonOf(0);

    // Read after the first selection, so its first search runs without the
    // pairs, as it always has.
    if (config.recodeSelected)
        LoadRecodePairs(table.get(), config.recodePath);
}
