-- The settings row. Its columns are addressed by position (0 to 34), never by name, and every value is
-- stored scrambled with substitution table 1 of the program (core/modOpenControlDBScramble.cpp); the plain
-- value of each is given beside it. The names only document the positions the program reads.
-- Web link 2 (position 32/33) ships empty, so the program takes the installation's defaults for it.
CREATE TABLE INI (
    Spare0 TEXT(255),
    Spare1 TEXT(255),
    Spare2 TEXT(255),
    Version TEXT(255),
    Spare4 TEXT(255),
    Spare5 TEXT(255),
    ProviderIndex TEXT(255),
    dbConnect TEXT(255),
    Opt0 TEXT(255),
    Opt1 TEXT(255),
    Opt2 TEXT(255),
    Opt3 TEXT(255),
    Spare12 TEXT(255),
    Website TEXT(255),
    WebName TEXT(255),
    TechSupportEmail TEXT(255),
    MDACVersion TEXT(255),
    Interval TEXT(255),
    LastDate TEXT(255),
    Spare19 TEXT(255),
    Spare20 TEXT(255),
    UOpt0 TEXT(255),
    UOpt1 TEXT(255),
    UOpt2 TEXT(255),
    UOpt3 TEXT(255),
    UField0 TEXT(255),
    UField1 TEXT(255),
    UField2 TEXT(255),
    UField3 TEXT(255),
    Spare29 TEXT(255),
    Spare30 TEXT(255),
    ProductWebPage TEXT(255),
    WebSite2 TEXT(255),
    WebName2 TEXT(255),
    Spare34 TEXT(255)
);

INSERT INTO INI (
    Spare0, Spare1, Spare2, Version, Spare4, Spare5, ProviderIndex,
    dbConnect, Opt0, Opt1, Opt2, Opt3, Spare12, Website,
    WebName, TechSupportEmail, MDACVersion, Interval, LastDate, Spare19, Spare20,
    UOpt0, UOpt1, UOpt2, UOpt3, UField0, UField1, UField2,
    UField3, Spare29, Spare30, ProductWebPage, WebSite2, WebName2, Spare34
) VALUES (
    '',                                                         --  0 Spare0: (empty)
    '',                                                         --  1 Spare1: (empty)
    '',                                                         --  2 Spare2: (empty)
    '3rWWrWWWW',                                                --  3 Version: 1.00.0000
    '',                                                         --  4 Spare4: (empty)
    '',                                                         --  5 Spare5: (empty)
    '',                                                         --  6 ProviderIndex: (empty)
    '',                                                         --  7 dbConnect: (empty)
    'W',                                                        --  8 Opt0: 0
    'W',                                                        --  9 Opt1: 0
    'W',                                                        -- 10 Opt2: 0
    ':3',                                                       -- 11 Opt3: -1
    '',                                                         -- 12 Spare12: (empty)
    'gmmi_+yy%%%rk5<OY:_k/m%R5jrjYRxi$jy',                      -- 13 Website: https://www.orvix-software.example/
    'H5<OY',                                                    -- 14 WebName: Orvix
    '_)iik5mVk5<OY:_k/m%R5jrjYRxi$j',                           -- 15 TechSupportEmail: support@orvix-software.example
    '',                                                         -- 16 MDACVersion: (empty)
    'uW',                                                       -- 17 Interval: 30
    '',                                                         -- 18 LastDate: (empty)
    '',                                                         -- 19 Spare19: (empty)
    '',                                                         -- 20 Spare20: (empty)
    'W',                                                        -- 21 UOpt0: 0
    'W',                                                        -- 22 UOpt1: 0
    'W',                                                        -- 23 UOpt2: 0
    'W',                                                        -- 24 UOpt3: 0
    '',                                                         -- 25 UField0: (empty)
    '',                                                         -- 26 UField1: (empty)
    '',                                                         -- 27 UField2: (empty)
    '',                                                         -- 28 UField3: (empty)
    '',                                                         -- 29 Spare29: (empty)
    '',                                                         -- 30 Spare30: (empty)
    'gmmi_+yy%%%rk5<OY:_k/m%R5jrjYRxi$jy5j_j5<j_m)>hy',         -- 31 ProductWebPage: https://www.orvix-software.example/reservestudy/
    '',                                                         -- 32 WebSite2: (empty)
    '',                                                         -- 33 WebName2: (empty)
    ''                                                          -- 34 Spare34: (empty)
);
