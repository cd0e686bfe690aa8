-- The narrative paragraphs of the full report: Type 1 rows print in Sequence order between the title page and
-- the figures. Formatting "h" is a centred heading, "b" a bold lead-in line, an empty code a plain paragraph;
-- rows with an empty Description leave a blank line between paragraphs. Sequences go in steps of 10 so that a
-- paragraph can be put between two others.

-- Introduction
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 10, 'h', 'RESERVE STUDY');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 20, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 30, 'b', 'Introduction');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 40, '',
'This reserve study is prepared for the board of directors and the owners of the association. It lists the common elements that the association must repair or replace from time to time, estimates what each will cost and when it will be due, and shows how much the association should set aside each year so that the money is there when the work has to be done.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 50, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 60, '',
'A reserve fund spreads the cost of major repairs over the years in which the components wear out, so that each owner pays a fair share for the use he or she has of them, and large special assessments or sudden increases of the dues can be avoided. The study is a planning tool: it should be reviewed every year and brought up to date whenever costs, the condition of the property or the finances of the association change.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 70, '', '');

-- Definitions
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 100, 'h', 'DEFINITIONS');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 110, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 120, 'b', 'Component');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 130, '',
'A part of the common property that the association is responsible for, that has a limited and predictable useful life, and whose repair or replacement costs more than the yearly operating budget can carry, such as roofs, paving, painting, fences or pool equipment.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 140, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 150, 'b', 'Estimated Useful Life');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 160, '',
'The number of years a component is expected to serve from the time it is new until it has to be replaced, with ordinary maintenance.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 170, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 180, 'b', 'Estimated Remaining Life');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 190, '',
'The number of years left before a component is due for replacement, counted from the fiscal year of the study. A component with no remaining life is due in the study year.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 200, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 210, 'b', 'Estimated Replacement Cost');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 220, '',
'What it would cost today to replace a component with one of like kind and quality, including removal of the old one. Costs in later years are raised each year by the inflation rate of the study.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 230, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 240, 'b', 'Fully Funded Balance');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 250, '',
'The part of a component''s replacement cost that has been used up so far: the cost divided by the useful life, times the years the component has already served. The sum over all components is the balance the reserve fund would hold if it had always been funded in full.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 260, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 270, 'b', 'Percent Funded');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 280, '',
'The reserve balance at the start of a fiscal year divided by the fully funded balance of that year. It measures how well the fund keeps pace with the wear of the components; a low figure means a higher risk of special assessments.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 290, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 300, 'b', 'Annual Reserve Contribution');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 310, '',
'The money the association puts into the reserve fund in a year from the dues of its owners.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 320, '', '');

-- Methods
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 400, 'h', 'HOW THE STUDY IS MADE');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 410, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 420, 'b', 'Component inventory');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 430, '',
'Each component is listed with the year it was new, its useful life and its present replacement cost. The figures come from the records of the association, from inspection of the property and from current prices for similar work.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 440, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 450, 'b', 'Thirty-year projection');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 460, '',
'Starting from the reserve balance at the beginning of the fiscal year, the study follows the fund through thirty years. Each year adds the contributions and the interest earned after tax and subtracts the replacements that fall due, at their inflated cost. The projection shows whether the planned contributions keep the fund above zero in every year.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 470, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 480, 'b', 'Funding plan');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 490, '',
'The monthly dues per unit shown in this study are the contribution that keeps the reserve balance at or above the minimum the board has chosen throughout the projection, with the dues raised each year by the dues inflation rate.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 500, '', '');

-- Limits
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 600, 'h', 'LIMITS OF THIS STUDY');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 610, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 620, '',
'The study rests on estimates. Actual lives and costs will differ with weather, use, maintenance, the quality of the original work and the market for labour and materials, and rates of inflation and interest will not stay as assumed. No destructive testing was done and hidden conditions are not taken into account.');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 630, '', '');
INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (1, 640, '',
'The study does not cover the operating budget, insurance, legal matters or the cost of repairs caused by accidents or defects in construction. It is not an engineering report. The figures in the pages that follow are correct for the data entered at the time of printing; they should be read together with these notes.');
