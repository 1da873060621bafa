/*
 * Fills a folder with the pictures, dictionaries and executables that a viewer test needs. The
 * picture and dictionary writers build their content in code, while CopyQuillo copies built
 * programs. WritePng reports failure through a gtest assertion, which ends only that function, so
 * its caller goes on.
 */
#include "viewer_folder.h"

#include "test_dictionary.h"
#include "test_files.h"

#include <wx/image.h>

#include <filesystem>

void WritePng(const std::string &path, int w, int h, const wxColour &colour, Rect clear)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // The right and bottom edges are outside: Rect{0, 0, 2, 2} clears four pixels, and a
            // width of 0 clears none.
            bool transparent =
                x >= clear.x && x < clear.x + clear.w && y >= clear.y && y < clear.y + clear.h;
            image.SetAlpha(x, y, transparent ? 0 : 255);
        }
    }
    WriteFile(path, "");  // makes the folders
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
}

void WritePanelPictures(const std::string &folder)
{
    WritePng(folder + "/pict/logo.png", 20, 20, wxColour(0, 0, 200), Rect{0, 0, 2, 2});
    WritePng(folder + "/pict/butt-on.png", 24, 24, wxColour(250, 150, 0), Rect{0, 0, 3, 3});
    WritePng(folder + "/pict/butt-off.png", 24, 24, wxColour(120, 120, 120), Rect{0, 0, 3, 3});
}

void WriteFolderDictionary(const std::string &base, const std::string &lang,
                           const std::vector<std::string> &lines, const std::string &folder)
{
    WriteDictionary(folder + "/data/" + base, folder + "/lang/lang." + lang, LetterTable(11, 10), lines);
}

void CopyQuillo(const std::string &command, const std::string &folder)
{
    namespace fs = std::filesystem;
    // copy_file throws when the target already exists, so each folder takes one copy.
    fs::copy_file(command, fs::path(folder) / "Quillo");
    fs::copy_file(fs::path(command).parent_path() / "quillo-window", fs::path(folder) / "quillo-window");
}
