// QuilloPanel::LoadConfiguration: applies "Quillo.ini" (parsed by
// ConfigFile) to the panel, its grid, the row colours and the table.
#include "QuilloPanel.h"

#include "BigGridTable.h"
#include "ConfigFile.h"
#include "MyGridCellAttrProvider.h"
#include "QuilloBitmap.h"

#include <algorithm>

#include <wx/gdicmn.h>
#include <wx/grid.h>

namespace {

wxString FileName(const std::string &path)
{
    wxString name(path.c_str(), *wxConvFileName);
    // The conversion gives an empty string for bytes that do not fit the file name encoding;
    // taking them as Latin-1 keeps a name to try.
    if (name.empty() && !path.empty())
        name = wxString::From8BitData(path.c_str());
    return name;
}

Rgb ToRgb(const wxColour &c)
{
    return Rgb{c.Red(), c.Green(), c.Blue()};
}

wxColour ToColour(const Rgb &c)
{
    // Components are expected within 0 to 255, as the casts keep only the low eight bits.
    return wxColour(static_cast<unsigned char>(c.red), static_cast<unsigned char>(c.green),
                    static_cast<unsigned char>(c.blue));
}

} // namespace

// Without a readable Quillo.ini the panel stays as it was. Otherwise the order is dictionaries,
// settings, first selection, recoding pairs.
void QuilloPanel::LoadConfiguration(bool windowsVariant)
{
    std::string text;
    if (!ReadFileBytes("Quillo.ini", &text))
        return;
    const ConfigFile config = ParseConfig(text, windowsVariant);

    // The state pictures are the ones the constructor loaded for the logo,
    // from the same two files.
    dictionaryCount = 0;
    for (const DictionaryDescriptor &d : config.dictionaries) {
        if (dictionaryCount >= kMaxDictionaries)
            break;
        // One index ties together the descriptor, the picture, the button and the button's id,
        // kFirstDictionaryId + i. Entries past kMaxDictionaries are dropped.
        const int32_t i = dictionaryCount;
        dictionaries[i] = d;
        dictionaryPictures[i] = wxBitmap();
        dictionaryPictures[i].LoadFile(FileName(d.basePath + ".png"), wxBITMAP_TYPE_PNG);
        dictionaryButtons[i] =
            new QuilloBitmap(this, kFirstDictionaryId + i, &dictionaryPictures[i], wxPoint(10, 10),
                             wxDefaultSize, &buttonOnPicture, &buttonOffPicture);
        dictionaryCount++;
    }

    // Null when the table has another kind of provider; the odd rows' colours are then passed
    // over.
    auto *provider = dynamic_cast<MyGridCellAttrProvider *>(table->GetAttrProvider());
    // Settings are applied in list order, so of two of the same kind the later one stands.
    for (const ConfigSetting &s : config.settings) {
        switch (s.kind) {
        case ConfigSetting::Kind::Geometry: {
            int screenWidth = 0, screenHeight = 0;
            wxDisplaySize(&screenWidth, &screenHeight);
            const Geometry g = CorrectGeometry(s.numbers, screenWidth, screenHeight);
            grid->SetColSize(0, g.column);
            GetParent()->Move(g.x, g.y);
            // Only the column width and the position take effect here; the size is left in the
            // pending fields, flagged by pendingResize.
            pendingWidth = g.width;
            pendingHeight = g.height;
            pendingResize = 1;
            break;
        }
        case ConfigSetting::Kind::DrawGrid:
            grid->EnableGridLines(s.numbers[0] != 0);
            break;
        default: {
            // The base is the panel's own colour, while the setters below act on the grid and the
            // provider, so one colour setting does not become the base of the next.
            const Rgb base = ToRgb(s.BasedOnBackground() ? GetBackgroundColour()
                                                         : GetForegroundColour());
            const wxColour colour = ToColour(ResolveColour(s, base));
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
            break;
        }
        }
    }

    currentDictionary = -1;
    // The first dictionary is selected through its button's command id, and the loop then sets the
    // buttons to match: with three of them, true, false, false.
    HandleCommand(kFirstDictionaryId);
    for (int32_t j = 0; j < dictionaryCount; j++)
        dictionaryButtons[j]->SetState(j == 0);

    // Read after the first selection, so its first search runs without the
    // pairs, as it always has.
    std::string recode;
    if (config.recodeSelected && ReadFileBytes(config.recodePath, &recode)) {
        // The copying loop has no bound of its own and relies on the limit passed here.
        const auto pairs = ParseRecode(recode, DictionaryModel::kRecodePairs);
        for (size_t i = 0; i < pairs.size(); i++) {
            table->recodeFrom[i] = std::string(1, pairs[i].first);
            table->recodeTo[i] = std::string(1, pairs[i].second);
        }
        // The count and the flag follow once the pairs are in place. A file that yields no pairs
        // still turns recoding on, with a count of 0.
        table->recodeCount = static_cast<int32_t>(pairs.size());
        table->recodeActive = true;
    }
}
