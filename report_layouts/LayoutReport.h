/*
 * Adapts the report engine's layouts and controls to the interfaces PreparedReport and
 * ReportImageControl, so that code written against those can work on them. LayoutReport owns its
 * layout and destroys it with itself, while LayoutImage merely refers to a control of some layout.
 * A LayoutImage must therefore not outlive the layout whose control it was given.
 */
#pragma once
// A report layout of the report engine as the report preparation handles it, and a layout's image control as
// the picture routines fill it.
#include "reports/PreparedReport.h"
#include "reports/ReportPictures.h"

#include "platform/report/Report.h"

#include <memory>

class LayoutReport : public PreparedReport {
public:
    // The pointer must not be null: the other methods dereference it without a test.
    // CreateCataloguedLayout checks for that before it constructs one.
    explicit LayoutReport(std::unique_ptr<report::Report> layout) : m_layout(std::move(layout)) {}

    // Ownership stays here, so the reference is good only while this object lives.
    report::Report& layout() { return *m_layout; }

    QString name() const override { return m_layout->Name(); }
    void setLandscape(bool landscape) override;
    void setMargins(int left, int top, int right, int bottom) override;
    bool hasLabel(const QString& label) const override;
    void setLabelCaption(const QString& label, const QString& caption) override;
    void setLabelFontSize(const QString& label, double points) override;
    bool hasDataControl() const override;
    void setDataSource(const db::Connection& connection, const QString& sql, const QVariantList& params) override;
    void setTag(const QString& tag) override { m_layout->Tag = tag; }
    bool print(bool showDialog) override;
    void preview() override;
    void run() override { m_layout->Run(); }
    void writePdf(QIODevice& out) override;
    void writeText(QIODevice& out) override;

private:
    std::unique_ptr<report::Report> m_layout;
};

// An image control of a layout, for LoadCompanyLogo and LoadPictureToFit.
class LayoutImage : public ReportImageControl {
public:
    explicit LayoutImage(report::Control& control) : m_control(control) {}
    // The number is cast to the engine's enumeration without a range check, so the caller must
    // pass a value that SizeMode defines. The same holds for PictureAlignment below.
    void setSizeMode(int mode) override { m_control.sizeMode = report::SizeMode(mode); }
    void setPicture(const QImage& picture) override { m_control.picture = picture; }
    void setPictureAlignment(int alignment) override
    {
        m_control.pictureAlignment = report::PictureAlignment(alignment);
    }
    void setVisible(bool visible) override { m_control.visible = visible; }
    // Position and size are read from the control at each call, so they follow a change made to it
    // in between.
    double top() const override { return m_control.top; }
    double left() const override { return m_control.left; }
    double height() const override { return m_control.height; }
    double width() const override { return m_control.width; }

private:
    report::Control& m_control;
};
