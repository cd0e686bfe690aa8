-- A build for a distribution (RS_AUTOMATIC_UPDATES off) ships the automatic update check off: the distribution
-- updates the program. 'W' is 0 scrambled with table 1, the stored form of False (position 11, Opt3).
UPDATE INI SET Opt3 = 'W' WHERE @RS_AUTOMATIC_UPDATES@ = 0;
