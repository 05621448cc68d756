#pragma once
// Per-pixel filters over 32-bit pixels 0x00RRGGBB and the procedure that runs
// one over a rectangle of a drawing context. Halving, quartering and eighthing
// divide each channel with truncation, so nothing carries between channels.

#include "core/WinTypes.h"

#include <vector>

namespace plat {
class DC;
}

class IPixelFilter {
public:
    virtual ~IPixelFilter() = default;
    // The new value of the pixel at source; pass counts from 0, rowWidth is
    // the distance in pixels between rows.
    virtual DWORD Apply(const DWORD* source, int pass, int rowWidth) const = 0;
    // How many pixels around a pixel the filter reads.
    virtual int GetRadius() const { return 0; }
    virtual int GetPassCount() const { return 1; }
};

// Every pixel becomes the colour.
class CShade100Filter : public IPixelFilter {
public:
    explicit CShade100Filter(COLORREF colour);
    DWORD Apply(const DWORD* source, int pass, int rowWidth) const override;

private:
    DWORD m_colour;
};

// Half pixel, half colour.
class CShade50Filter : public IPixelFilter {
public:
    explicit CShade50Filter(COLORREF colour);
    DWORD Apply(const DWORD* source, int pass, int rowWidth) const override;

private:
    DWORD m_colour;
};

// Three quarters pixel, one quarter colour.
class CShade25Filter : public IPixelFilter {
public:
    explicit CShade25Filter(COLORREF colour);
    DWORD Apply(const DWORD* source, int pass, int rowWidth) const override;

private:
    DWORD m_colour;
};

// Seven eighths pixel, one eighth colour.
class CShade12Filter : public IPixelFilter {
public:
    explicit CShade12Filter(COLORREF colour);
    DWORD Apply(const DWORD* source, int pass, int rowWidth) const override;

private:
    DWORD m_colour;
};

// Greys a tool-bar image into a light single-hue image; the transparent
// colour stays as it is.
class CDisabledBtnFilter : public IPixelFilter {
public:
    CDisabledBtnFilter(COLORREF transparent, COLORREF base);
    DWORD Apply(const DWORD* source, int pass, int rowWidth) const override;

private:
    DWORD m_transparent;
    DWORD m_base;
};

// Binomial blur in a horizontal and a vertical pass.
class CGaussianBlurFilter : public IPixelFilter {
public:
    explicit CGaussianBlurFilter(int kernelSize);
    DWORD Apply(const DWORD* source, int pass, int rowWidth) const override;
    int GetRadius() const override { return m_radius; }
    int GetPassCount() const override { return 2; }
    const std::vector<double>& GetWeights() const { return m_weights; }

private:
    int m_radius;
    std::vector<double> m_weights;
};

// Runs the filter over the rectangle of the context. A filter with a radius
// reads that many pixels around the rectangle (background colour where the
// context has none) but writes only inside it.
void FillRectWithPixelFilter(plat::DC& dc, const RECT& rect, const IPixelFilter& filter, COLORREF background);
