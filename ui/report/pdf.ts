// US Letter, the reports' page, in PDF points (1/72 inch).
export const letterWidthPt = 612
export const letterHeightPt = 792
