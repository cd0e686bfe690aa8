#pragma once
// The full reserve study as the board receives it: a title page with the company logo and the association's
// picture, the narrative paragraphs of the control database, then nine of the standalone reports as blocks,
// each beginning on a new page, numbered "Page n of N" across the whole document.
#include "platform/report/Report.h"

class rptFullReport : public report::Report {
public:
    rptFullReport();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void ReportEnd() override {}

    // The association's picture file into imgAssociationPicture; a path that names no file shows nothing.
    void LoadAssociationPicture();
    void ReportHeader_Format();
    // txtDescription's style by the row's Formatting code: "b" bold, "h" a centred 12-point heading, any
    // other code (upper case, empty, Null) a plain paragraph. A heading keeps with the paragraph it heads.
    void Detail_Format();
    void PageFooter_Format();
    // Creates the nine blocks, each a fresh layout configured as the report preparation would configure it
    // standing alone. A layout the program does not have leaves its block empty.
    void ReportFooter_Format();

private:
    bool m_headingWaits = false; // the rows since the last paragraph are a heading and blank lines
};
