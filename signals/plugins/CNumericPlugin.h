/*
 * Each signal row is drawn in three stages. CreateDrawContext takes the published draw settings,
 * draws the reference lines at once and returns a heap context. DrawChunk is then called for each
 * chunk: pass 0 draws the line, and any other pass draws the markers. Each call answers whether to
 * send the next chunk, go on to the next pass or stop. FreeDrawContext deletes the context.
 * FormatValue, GetValue and GetRawValue turn one stored sample into text or a number, choosing the
 * branch at compile time from T, Conversion and Base.
 */
#pragma once
// The signal-type plug-in of one numeric value type T: Boolean, plain and
// packed-BCD integers, floating point. The type decides how a stored sample
// becomes a number and a text and which plotting loops draw it; everything
// else is CValuePluginBase's.

#include "ui/gfx/GraphExColors.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"
#include "signals/plugins/BoolConversion.h"
#include "signals/plugins/CSamplePlotContext.h"
#include "signals/plugins/NoopConversion.h"
#include "signals/plugins/NumericPluginBases.h"
#include "signals/plugins/NumericValueText.h"
#include "signals/plugins/PluginRenderer.h"
#include "signals/plugins/ValueScale.h"
#include "signals/renderer/Renderer.h"
#include "signals/renderer/SampleMarker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace plugins {

// A row's drawing state with the values its job draws with.
template <class T, class Conversion>
class CNumericDrawContext : public CSamplePlotContext<T, Conversion> {
public:
    using CSamplePlotContext<T, Conversion>::CSamplePlotContext;

    // The context holds its own reference, so the values it draws with stay fixed for the whole
    // row.
    std::shared_ptr<const NumericDrawSettings> settings;
    // The line pen belongs to the GDI back end; the line pass draws with it.
    bool useGdiForLines = false;
};

template <class T, class Conversion, class Base>
class CNumericPlugin : public Base {
public:
    using Context = CNumericDrawContext<T, Conversion>;

    explicit CNumericPlugin(const PluginCreationContext* context) : Base(context)
    {
        // Both property sets exist before the settings are published, so the first snapshot covers
        // them.
        this->CreateDisplayProperties();
        this->CreateValueProperties();
        this->PublishDrawSettings();
    }

    void* CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime, double scale,
                            bool compact, int, const std::wstring&, CXmlArchive*) override
    {
        const std::shared_ptr<const NumericDrawSettings> settings = this->GetDrawSettings();
        const bool printing = dc.IsPrinting();
        // GDI draws lines when printing, or for line style 1 at width 1.0. Style 1 at width 2 on
        // screen goes to the other back end.
        const bool useGdi = printing || (settings->lineStyle == 1 && settings->lineWidth == 1.0f);
        this->SetRowMargin(compact);
        const std::int32_t margin = this->GetRowMargin();
        const auto lineRenderer = MakePluginRenderer(dc, useGdi);
        // Markers use GDI only when printing.
        const auto markerRenderer = MakePluginRenderer(dc, printing);

        // Reference lines are drawn once, here, before any chunk, so the curve and the markers lie
        // over them.
        if (!settings->referenceLines.empty()) {
            const COLORREF colour = printing ? COLORREF{0x808080}
                                             : BlendColor(plat::GetSysColor(COLOR_WINDOWTEXT),
                                                          plat::GetSysColor(COLOR_WINDOW), 3);
            const auto pen = lineRenderer->CreatePen(colour, 1, 1.0f);
            // Reference values map to rows through the same range and margin as the curve.
            const ValueScale valueScale{settings->valueMin, settings->valueMax, margin};
            for (double value : settings->referenceLines) {
                const auto y = static_cast<float>(valueScale.ValueToPixel(row, value));
                lineRenderer->DrawLine(static_cast<float>(row.left), y, static_cast<float>(row.right), y, pen.get());
            }
        }

        auto marker = std::make_unique<plotting::renderer::SampleMarker>(
            markerRenderer.get(), settings->markerColor, settings->lineColor, settings->markerStyle,
            settings->markerSize);
        auto pen = lineRenderer->CreatePen(settings->lineColor, settings->lineStyle, settings->lineWidth);
        std::unique_ptr<plotting::renderer::Brush> brush;
        // A fill brush exists only for Boolean kinds with fill on; otherwise the context gets a
        // null brush.
        if (settings->fill && this->GetKind() == NumericKind::Bool)
            brush = lineRenderer->CreateBrush(settings->fillColor);
        // Ownership passes to the caller through the void pointer and ends in FreeDrawContext.
        auto* context = new Context(row.left, row.top, row.right, row.bottom, margin, settings->valueMin,
                                    settings->valueMax, xOrigin, originTime, scale, std::move(marker),
                                    std::move(pen), std::move(brush));
        context->settings = settings;
        context->useGdiForLines = useGdi;
        return context;
    }

    int DrawChunk(plat::DC& dc, void* drawContext, int pass, const void* data, std::size_t,
                  const std::int64_t* times, int count) override
    {
        auto* context = static_cast<Context*>(drawContext);
        // A null context ends drawing at once.
        if (context == nullptr)
            return CSignalTypePlugin::DrawFinished;
        const NumericDrawSettings& settings = *context->settings;
        const T* values = static_cast<const T*>(data);
        if (pass == 0)
            return DrawLinePass(dc, *context, settings, values, times, count);
        return DrawMarkerPass(dc, *context, settings, values, times, count);
    }

    void FreeDrawContext(void* drawContext) override { delete static_cast<Context*>(drawContext); }

    void FormatValue(std::wstring& out, const void* data, int index, bool, const std::uint32_t*,
                     const std::uint32_t*) override
    {
        const auto stored = Conversion::Read(static_cast<const T*>(data) + index);
        if constexpr (IsBool) {
            // Any nonzero value prints as 1.
            out = Conversion::Value(stored) != 0.0 ? L"1" : L"0";
        } else if constexpr (std::is_floating_point_v<T>) {
            out = FormatFloatValue(Conversion::Value(stored), this->GetAccuracy());
        } else if constexpr (IsBcd) {
            out = FormatBcdValue(Conversion::Value(stored));
        } else {
            // An enumeration's text wins; if the value is not in the table, formatting falls
            // through to hex or decimal.
            if (const EnumTypeDefinition* table = this->GetSelectedEnumeration()) {
                if (FormatEnumValue(*table, Conversion::Raw(stored), out))
                    return;
            }
            if (this->ShowsHexadecimal()) {
                // The 8-bit types show the value widened to 32 bits.
                if constexpr (sizeof(T) == 1)
                    out = FormatHex(static_cast<std::uint32_t>(static_cast<std::int32_t>(stored)), 2);
                else
                    out = FormatHex(static_cast<std::make_unsigned_t<T>>(stored), 2 * sizeof(T));
            } else if constexpr (std::is_signed_v<T>) {
                out = FormatSignedDecimal(stored);
            } else {
                out = FormatUnsignedDecimal(stored);
            }
        }
    }

    double GetValue(const void* data, int index) override
    {
        // Only plain integer types map through an enumeration; Boolean, BCD and floating-point
        // types always answer the raw value.
        if constexpr (!IsBool && !std::is_floating_point_v<T> && !IsBcd) {
            if (const EnumTypeDefinition* table = this->GetSelectedEnumeration())
                return table->ToPhysical(Conversion::Raw(Conversion::Read(static_cast<const T*>(data) + index)));
        }
        return GetRawValue(data, index);
    }

    double GetRawValue(const void* data, int index) override
    {
        return Conversion::ToDouble(static_cast<const T*>(data) + index);
    }

private:
    // The Boolean kind is recognised by its base class, and BCD by its conversion type.
    static constexpr bool IsBool = std::is_same_v<Base, CBoolPluginBase>;
    static constexpr bool IsBcd = std::is_same_v<Conversion, plotting::BcdConversion<T>>;

    int DrawLinePass(plat::DC& dc, Context& context, const NumericDrawSettings& settings, const T* values,
                     const std::int64_t* times, int count)
    {
        // Style 0 skips the line pass but still lets the marker pass run.
        if (settings.lineStyle == 0)
            return CSignalTypePlugin::DrawNextPass;
        const auto renderer = MakePluginRenderer(dc, context.useGdiForLines);
        using Loop = PlotDrawContext::LineLoop;
        // Boolean rows always step, and fill only on request; other rows step unless interpolation
        // is on.
        const Loop loop = IsBool ? (settings.fill ? Loop::FilledStepped : Loop::Stepped)
                                 : (settings.interpolate ? Loop::Interpolated : Loop::Stepped);
        // With no samples the pass still finishes the line below.
        if (count > 0) {
            bool more = false;
            if (settings.enumeration)
                more = context.DrawMappedLine(*renderer, values, times, count, *settings.enumeration);
            else if (loop == Loop::FilledStepped)
                more = context.DrawFilledSteppedLine(*renderer, values, times, count);
            else if (loop == Loop::Interpolated)
                more = context.DrawInterpolatedLine(*renderer, values, times, count);
            else
                more = context.DrawSteppedLine(*renderer, values, times, count);
            // True means every sample was used, so the next chunk is needed; false means the right
            // edge was reached.
            if (more)
                return CSignalTypePlugin::DrawNextChunk;
        }
        // The finish uses the same loop or table that drew, so the pending column closes the same
        // way.
        if (settings.enumeration)
            context.FinishLine(*renderer, *settings.enumeration);
        else
            context.FinishLine(*renderer, loop);
        return CSignalTypePlugin::DrawNextPass;
    }

    int DrawMarkerPass(plat::DC& dc, Context& context, const NumericDrawSettings& settings, const T* values,
                       const std::int64_t* times, int count)
    {
        // With no marker, the line pass was the last one.
        if (settings.markerStyle == 0)
            return CSignalTypePlugin::DrawFinished;
        const bool printing = dc.IsPrinting();
        const auto renderer = MakePluginRenderer(dc, printing);
        if (count > 0) {
            const bool more = settings.enumeration
                                  ? context.DrawMappedMarkers(*renderer, values, times, count, printing,
                                                              *settings.enumeration)
                                  : context.DrawMarkers(*renderer, values, times, count, printing);
            if (more)
                return CSignalTypePlugin::DrawNextChunk;
        }
        // The last marker column still pending is drawn before drawing finishes.
        context.FlushMarkerColumn(*renderer);
        return CSignalTypePlugin::DrawFinished;
    }
};

} // namespace plugins
