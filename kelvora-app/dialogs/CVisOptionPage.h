#pragma once
// The "Presentation" page of the program options: what the two lines of a
// signal header show and how their names are shortened, automatic curve
// formatting, the time display and the sample bar's columns. It edits copies
// of the presentation settings and shows a header cell as a preview; apply
// writes them back, stores them in the profile and redraws every document.

#include "signals/SignalNameShortening.h"
#include "ui/CPropertySheetPage.h"

#include <cstdint>
#include <functional>

class CVisOptionPage : public CPropertySheetPage {
public:
    static constexpr UINT IDD = 263;
    static constexpr UINT IdPrimary = 1163;
    static constexpr UINT IdSecondary = 1164;
    static constexpr UINT IdLabelKind = 1167;
    static constexpr UINT IdTimeFormat = 1170;
    static constexpr UINT IdPreview = 1173;
    static constexpr UINT IdRedCursor = 1174;
    static constexpr UINT IdBlueCursor = 1175;
    static constexpr UINT IdLastSample = 1176;
    static constexpr UINT IdCompact = 1177;
    static constexpr UINT IdLabelColumn = 1210;
    static constexpr UINT IdCurveColorValues = 1211;
    static constexpr UINT IdAbsoluteTime = 1253;
    static constexpr UINT IdRelativeTime = 1254;
    static constexpr UINT IdUnit = 1255;
    static constexpr UINT IdPrimaryRule = 1256;
    static constexpr UINT IdSecondaryRule = 1257;
    static constexpr UINT IdAutoFormat = 1267;
    static constexpr UINT IdAutoColor = 1268;
    static constexpr UINT IdAutoLineStyle = 1269;
    static constexpr UINT IdAutoMarker = 1270;

    // onApplied runs after the settings were written: the application
    // redraws its documents and refreshes the Flags and Signals tool boxes.
    explicit CVisOptionPage(std::function<void()> onApplied = {});

    bool OnApply() override;

    // Opens the shortening dialog for the rule of a header kind (0 symbolic,
    // 1 technical name); other kinds have no rule. Answers the dialog's result.
    int EditShorteningRule(int kind);

    const SignalNameShortening& GetSymbolRule() const { return m_symbolRule; }
    const SignalNameShortening& GetNameRule() const { return m_nameRule; }
    const std::int32_t* GetFormatPair() const { return m_formatPair; }
    // Where the preview cell is drawn, in page coordinates.
    RECT GetPreviewRect() const;

protected:
    bool LoadTemplate(CDialogTemplate& layout) const override;
    void OnInitPage() override;
    void OnPageCommand(UINT id, UINT code) override;
    void OnPaint(plat::DC& dc) override;
    // The dialog on the rule; IDOK when the rule was changed.
    virtual int RunShorteningDialog(const std::wstring& title, SignalNameShortening& rule);

private:
    void ExchangeData(bool save);
    void FillTimeFormatList();
    void OnTimeFormatChanged();
    void UpdateControlStates();
    void InvalidatePreview();

    std::function<void()> m_onApplied;
    int m_primaryKind;
    int m_secondaryKind;
    SignalNameShortening m_symbolRule;
    SignalNameShortening m_nameRule;
    int m_redCursor;
    int m_blueCursor;
    int m_lastSample;
    int m_labelColumn;
    int m_curveColorValues;
    int m_compact;
    int m_unit;
    int m_autoFormat;
    int m_autoColor;
    int m_autoLineStyle;
    int m_autoMarker;
    int m_timeBase;
    int m_labelKind;
    std::int32_t m_formatPair[2];
};
