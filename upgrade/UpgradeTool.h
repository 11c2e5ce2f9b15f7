#pragma once

#include "upgrade/HexInfo.h"
#include "upgrade/ImageFile.h"
#include "upgrade/ImageTableModel.h"

#include <QString>
#include <cstdint>

class Binder;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

// The controls of the upgrade page that the image side writes, bound once.
struct ImagePageControls {
    QLabel* metaVersion = nullptr;
    QLabel* productId = nullptr;
    QLabel* processor = nullptr;
    QLabel* hwVersion = nullptr;
    QLabel* swVersion = nullptr;
    QLabel* startAddress = nullptr;
    QLabel* stopAddress = nullptr;
    QLabel* eraseSize = nullptr;
    QLabel* programSize = nullptr;
    QLabel* fillValue = nullptr;
    QLabel* checksum = nullptr;
    QLabel* baudRate = nullptr;
    QComboBox* delay = nullptr;
    QTableView* grid = nullptr;
    QLineEdit* path = nullptr;
    QPlainTextEdit* upgradeLog = nullptr;  // List_UpgradeEvent
    QPlainTextEdit* eventLog = nullptr;    // List_Event of the Debug group
};

ImagePageControls BindImagePage(Binder& bind);

// The state of a firmware upgrade: the loaded image, its description and the
// image table the page's grid shows. One object for the whole run.
class UpgradeTool {
public:
    UpgradeTool();

    // Shows the image table in the page's grid.
    void Attach(const ImagePageControls& controls);

    HexInfo ImageInfo;
    // The kind and path of the image in the table, decided when it was loaded.
    ImageKind LoadedKind = ImageKind::None;
    QString LoadedPath;
    // Second destination byte of the service frames.
    std::uint8_t DestSub = 0;

    const ImageTableModel& Image() const { return image_; }
    const ImageTable& Table() const { return image_.Table(); }

    // Clears the meta-block panel and the grid's cells before a load. 0.
    int ResetUpgradePage();
    // Load the file named in Edit_HEXPath: 0 loaded, 1 not (the reason is in the
    // upgrade log or a message box). A failed load leaves the image
    // description and the table as they were.
    int LoadHexImage();
    int LoadBinImage();

private:
    int Load(ImageKind kind);
    void ReportMetaBlock(const MetaFields& meta);
    void SizeGridColumns();

    ImageTableModel image_;
    ImagePageControls c_;
};
