#pragma once
// Interface and common base of every signal-type plug-in: how the samples of
// one value data type are shown, formatted, scaled and configured. Plug-ins
// made by modules and by the program share this table of operations, so the
// order of the virtual operations below is fixed (the destructor first, the
// reserved one last).
//
// The base is complete in itself: it is the generic plug-in of a data type
// that nobody registered, with a hatched row, empty texts and no properties.

#include "core/WinTypes.h"
#include "ui/CPropertyTree.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {
class DC;
}

class CBooleanProperty;
class CEnumTypeProperty;
class CFloatProperty;
class CIntProperty;
class CPropertyGroup;
class CXmlArchive;
class IKelvoraDocument;

class CSignalTypePlugin {
public:
    // The generic plug-in's row: light red diagonal hatch.
    static constexpr COLORREF GenericHatchColor = 0xE0E0FF;
    static constexpr std::int32_t GenericRowHeight = 50;

    // DrawChunk answers.
    static constexpr int DrawNextChunk = 1;
    static constexpr int DrawNextPass = 2;
    static constexpr int DrawFinished = 3;

    CSignalTypePlugin() = default;
    virtual ~CSignalTypePlugin();
    CSignalTypePlugin(const CSignalTypePlugin&) = delete;
    CSignalTypePlugin& operator=(const CSignalTypePlugin&) = delete;

    virtual CPropertyTree* GetPropertyTree();
    virtual CIntProperty* GetHeightProperty();
    virtual std::int32_t GetMinHeight();
    virtual std::int32_t GetMaxHeight();
    virtual COLORREF GetCurveColor();
    virtual CPropertyGroup* GetValueRangeGroup();
    virtual CFloatProperty* GetMinProperty();
    virtual CFloatProperty* GetMaxProperty();
    virtual CBooleanProperty* GetAutoScaleProperty();
    virtual CBooleanProperty* GetFillProperty();
    virtual CBooleanProperty* GetAutoFormatProperty();
    virtual CEnumTypeProperty* GetEnumerationProperty();
    virtual CBooleanProperty* GetHexadecimalProperty();
    // A time t maps to the x pixel xOrigin + (t − originTime) × scale. The
    // context belongs to one drawing job; only this plug-in interprets it.
    virtual void* CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime,
                                    double scale, bool compact, int rowIndex, const std::wstring& documentPath,
                                    CXmlArchive* extraSettings);
    // data holds dataSize bytes: the count samples, a varying-size sample
    // being its length prefix and bytes. times holds count + 1 stamps, the
    // last one the end of the chunk.
    virtual int DrawChunk(plat::DC& dc, void* context, int pass, const void* data, std::size_t dataSize,
                          const std::int64_t* times, int count);
    virtual void FreeDrawContext(void* context);
    virtual bool ValueToPixel(const RECT& row, double value, int* y);
    virtual bool PixelToValue(const RECT& row, int y, double* value);
    virtual bool DrawValueLine(plat::DC& dc, const RECT& row, double value, COLORREF colour);
    // lengths and offsets: per-sample byte lengths and offsets of a block of
    // a varying-size type; null for fixed-size types.
    virtual void FormatValue(std::wstring& out, const void* data, int index, bool showControlCharacters,
                             const std::uint32_t* lengths, const std::uint32_t* offsets);
    virtual double GetValue(const void* data, int index);
    virtual double GetRawValue(const void* data, int index);
    virtual bool HasValueRange();
    virtual void UpdateStates();
    virtual void SaveSettings(CXmlArchive& writer);
    virtual void LoadSettings(CXmlArchive& reader);
    // Three consecutive samples, oldest first.
    virtual bool FindValueChange(double value0, std::int64_t time0, double value1, std::int64_t time1,
                                 double value2, std::int64_t time2, std::int64_t* featureTime);
    virtual void SetDataRange(double min, double max);
    virtual void ResetDataRange();
    virtual void ApplyAutoFormat(int* styleIndex, IKelvoraDocument* document);
    virtual void Reserved();

protected:
    CPropertyTree m_propertyTree;
};
