// Every line the tool writes to a person, in English and in Japanese, in
// one table compiled into the program, so that no build needs a file at
// run time. The lines of the recognised disks, the open failure and the
// usage line are the tool's oldest: a stream that is no terminal gets them
// as they have always been, in Japanese, and the others in English.
#ifndef D88CUT_TOOL_CATALOGUE_H
#define D88CUT_TOOL_CATALOGUE_H

// Each names a row of the table; a line's arguments are those of printf,
// the same ones in the same order in both languages.
enum class Line {
    MasterRecognised,
    DataRecognised,
    UserRecognised,
    OpenFailed,
    Usage,
    Cutting,
    Putting,
    Wrote,
    WouldWrite,
    WroteWhole,
    WroteInPlace,
    WroteRebuilt,
    WroteNothing,
    TryHelp,
    UnknownOption,
    AmbiguousOption,
    OptionTakesNoValue,
    LongOptionNeedsValue,
    OptionNeedsValue,
    BadImageNumber,
    BadEncoding,
    BadLanguage,
    DirectoryWithList,
    PutWithMode,
    DryRunWithoutPut,
    JsonWithoutList,
    SalvageWithoutCut,
    NoImageNamed,
    OnlyOneImage,
    CannotOpen,
    NoD88Image,
    NoDiskOfTitle,
    NoDiskOfTitleInOneImage,
    MoreThanMaxImages,
    ImagePastLimit,
    ImageReachesPastLimit,
    CopyCutShort,
    CannotCopy,
    StandardInputIsTerminal,
    PutFromStandardInput,
    PutFromStream,
    NoImageNumber,
    ShortRead,
    SalvageMissing,
    SalvageNoTableEntry,
    ItemCut,
    CannotWrite,
    CannotRemove,
    CannotWriteOutput,
    CannotUseDirectory,
    CannotRead,
    NotACutName,
    WrongLength,
    ItemsDoNotFit,
    ItemsOver,
    ItemGrew,
    ItemsOverEnd,
    DamagedArea,
    SectorHeld,
    Unsafe,
    OnImageHeader,
    OnImage,
    OutsideImage,
    OnLabelSector,
    OnSector,
    OnRecordHeader,
    NotMasterDisk,
    ItsMasterDisks,
    ItHoldsNone,
    NoMasterDisk,
    ManyMasterDisks,
    MasterDiskToo,
    TargetIsImage,
    ReadOnly,
    NotRegularFile,
    ForeignLink,
    ForeignFile,
    IsTheImageBeingCut,
    ImageChanged,
    LinkToNothing,
    SalvageMissingBecause,
    SalvageReadErrors,
    SalvagePastArea,
    HeldTwice,
    PointToSalvage,
    PointToSalvageItems,
    SectorStatus,
    StatusIdCrc,
    StatusDataCrc,
    StatusNoAddressMark,
    StatusNoDataMark,
    StatusOther,
    TooManyDumps,
    MergeOneDump,
    MergeWithMode,
    NotSameDisk,
    WholeFromDumps,
    DumpsDiffer,
    MergedFrom,
    MergedNotWhole,
};

struct LineText {
    const char* english;
    const char* japanese;  // Shift_JIS
    bool oldest;           // Japanese on a stream that is no terminal
};

const LineText& TextOf(Line line);
// How many rows the table has, for the tests that go through it.
int LineCount();

// The Japanese wording of the system's errno value `error`, in Shift_JIS,
// or null where the table has none.
const char* JapaneseReason(int error);

#endif
