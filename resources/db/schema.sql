-- Embedded school database of the Tessaly SMS gateway (SQLite).
--
-- Conventions (see docs/embedded-database.md):
--  * date-time columns are TEXT holding 'YYYY-MM-DD HH:MM:SS', followed by '.fff' only when the
--    milliseconds are not zero, in the server's local time; a CHECK refuses any other text, so a
--    program that writes a date the gateway cannot read fails at once (the text is 19 characters,
--    or 23 ending in '.' and three digits, and read as a day number and written back it gives
--    its first 19 characters again: 2024-02-30 and 24:00:00 come back as other dates, a field out
--    of range such as month 13 as nothing, which IS does not take for a match);
--  * table and column names match the school's SQL Server database, compared without case;
--  * stored procedures live in Sys_Procedure: Body holds SQL statements separated by ';',
--    run in order with the call's parameters bound by name (:Msg, :Ar_Phone, ...);
--  * GETDATE, DATEDIFF, DATEADD, DATEPART and Str_MiladiToShamsiStr are registered by the
--    gateway on every connection.

-- Outgoing queue: one row per message to one mobile number.
CREATE TABLE Sms_Sms (
    Sms_Id          INTEGER PRIMARY KEY AUTOINCREMENT,
    Student_Ref     INTEGER,
    Phone           TEXT,
    Msg             TEXT,
    SMSNumber       TEXT,
    Send_FeedBack   INTEGER,
    Send_RefCode    INTEGER,
    SendDate        TEXT CHECK (SendDate IS NULL OR (CASE length(SendDate) WHEN 19 THEN 1 WHEN 23 THEN substr(SendDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(SendDate)) IS substr(SendDate, 1, 19))),
    Send_FeedDate   TEXT CHECK (Send_FeedDate IS NULL OR (CASE length(Send_FeedDate) WHEN 19 THEN 1 WHEN 23 THEN substr(Send_FeedDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(Send_FeedDate)) IS substr(Send_FeedDate, 1, 19))),
    TryNo           INTEGER,
    TryMax          INTEGER,
    AutoSendDate    TEXT CHECK (AutoSendDate IS NULL OR (CASE length(AutoSendDate) WHEN 19 THEN 1 WHEN 23 THEN substr(AutoSendDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(AutoSendDate)) IS substr(AutoSendDate, 1, 19))),
    IsValid         INTEGER,
    IsNeedDelivery  INTEGER,
    DeliveryDate    TEXT CHECK (DeliveryDate IS NULL OR (CASE length(DeliveryDate) WHEN 19 THEN 1 WHEN 23 THEN substr(DeliveryDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(DeliveryDate)) IS substr(DeliveryDate, 1, 19))),
    DeliveryCount   INTEGER,
    DeliveryFlag    INTEGER,
    DeliveryDesc    TEXT,
    Comment         TEXT,
    SMSGroup_Ref    INTEGER,
    Flash           INTEGER,
    GrpSmsName_Ref  TEXT,
    SendPriority    INTEGER,
    IsArchive       INTEGER,
    Flg             INTEGER,
    LenSms          TEXT,
    User_Ref        INTEGER
);
-- The one index of the messages: the dispatch lists code 0, the re-check code 10 and the
-- delivery poll the newest of codes 2, 5 and 7 through it, and the status page counts each code's
-- rows of a span of SendDate from it alone. A send changes these three columns twice (the mark
-- and the outcome), so every index over them costs each message two moves: one index, not more.
CREATE INDEX Sms_Sms_State ON Sms_Sms (Send_FeedBack, SendDate, Send_RefCode);

-- Dedicated lines: one row per provider account of the school.
CREATE TABLE Sms_SmsNumber (
    SMSNumber           TEXT,
    UserName            TEXT,
    Password            TEXT,
    SMSNumber_BlackList TEXT
);

-- Settings: the gateway reads the proxy columns of the first row.
CREATE TABLE Sms_Setup (
    Proxy_Use        INTEGER,
    Proxy_IP         TEXT,
    Proxy_Port       INTEGER,
    Proxy_UserName   TEXT,
    Proxy_Password   TEXT,
    Balance          REAL,
    Farsi            REAL,
    English          REAL,
    LastSMSID        REAL,
    FirstSms         TEXT,
    EndSms           TEXT,
    ActiveSmsServer  INTEGER,
    ActiveIVRServer  INTEGER,
    ActiveAutoSms    INTEGER,
    StatusRecive     INTEGER,
    ISOFF            INTEGER
);

-- Key/value table shared with the other programs of the school.
CREATE TABLE Str_Config (
    xValue        TEXT COLLATE NOCASE,
    xDescription  TEXT
);
CREATE INDEX Str_Config_Key ON Str_Config (xValue);

-- Students, with the columns that the student list view hands to the receipt.
CREATE TABLE Ans_Student (
    Student_Id        INTEGER PRIMARY KEY,
    Name              TEXT,
    Family            TEXT,
    FatherName        TEXT,
    ModerName         TEXT,
    Class_ref         INTEGER,
    Reshte_Id         INTEGER,
    Shakhe_Id         INTEGER,
    Center_Id         INTEGER,
    Paye_Id           INTEGER,
    PrintKart         INTEGER,
    IDIO              INTEGER,
    WantService       INTEGER,
    ChapDast          INTEGER,
    Code              REAL,
    KartNumber        TEXT,
    KartCode39        TEXT,
    Section_Ref       TEXT,
    CodePosti         TEXT,
    Ident             TEXT,
    MelliCode         TEXT,
    BirthDate         TEXT CHECK (BirthDate IS NULL OR (CASE length(BirthDate) WHEN 19 THEN 1 WHEN 23 THEN substr(BirthDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(BirthDate)) IS substr(BirthDate, 1, 19))),
    InputDate         TEXT CHECK (InputDate IS NULL OR (CASE length(InputDate) WHEN 19 THEN 1 WHEN 23 THEN substr(InputDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(InputDate)) IS substr(InputDate, 1, 19))),
    OutPutDate        TEXT CHECK (OutPutDate IS NULL OR (CASE length(OutPutDate) WHEN 19 THEN 1 WHEN 23 THEN substr(OutPutDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(OutPutDate)) IS substr(OutPutDate, 1, 19))),
    Password          TEXT,
    Tel1              TEXT,
    Tel2              TEXT,
    Mobile            TEXT,
    FatherJobTel      TEXT,
    FatherMobile      TEXT,
    ModerJobTel       TEXT,
    ModerMobile       TEXT,
    Address           TEXT,
    Description       TEXT,
    FatherJobAddress  TEXT,
    ModerJobAddress   TEXT,
    VIP1              TEXT,
    VIP2              TEXT,
    VIP3              TEXT,
    FatherJobName_Ref TEXT,
    ModerJobName_Ref  TEXT,
    ShiftName_Ref     TEXT,
    ClassName         TEXT,
    PayeName          TEXT,
    ReshteName        TEXT,
    ShakheName        TEXT,
    CenterName        TEXT,
    GroupName         TEXT,
    Email             TEXT,
    EmailSend         INTEGER,
    IOSend            INTEGER,
    ActiveYet         INTEGER,
    PersonType        INTEGER,
    Sex               INTEGER,
    DocHealth         TEXT
);

CREATE VIEW vwStudentList AS
SELECT Student_Id, Class_ref, Reshte_Id, Shakhe_Id, Center_Id, Paye_Id, PrintKart, IDIO, WantService, ChapDast,
       Code, Name, Family, FatherName, ModerName, KartNumber, KartCode39, Section_Ref, CodePosti, Ident,
       MelliCode, BirthDate, InputDate, OutPutDate, Password, Tel1, Tel2, Mobile, FatherJobTel, FatherMobile,
       ModerJobTel, ModerMobile, Address, Description, FatherJobAddress, ModerJobAddress, VIP1, VIP2, VIP3,
       FatherJobName_Ref, ModerJobName_Ref, ShiftName_Ref, ClassName, PayeName, ReshteName, ShakheName,
       CenterName, GroupName, Email, EmailSend, IOSend, ActiveYet, PersonType, Sex, DocHealth
FROM Ans_Student;

-- Buffet receipts; xPrint counts the prints (0: not printed yet).
CREATE TABLE Ans_BoofeFishes (
    fish_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    student_id  INTEGER,
    FishDate    TEXT CHECK (FishDate IS NULL OR (CASE length(FishDate) WHEN 19 THEN 1 WHEN 23 THEN substr(FishDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(FishDate)) IS substr(FishDate, 1, 19))),
    xDate       TEXT CHECK (xDate IS NULL OR (CASE length(xDate) WHEN 19 THEN 1 WHEN 23 THEN substr(xDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(xDate)) IS substr(xDate, 1, 19))),
    xPrint      INTEGER DEFAULT 0
);

-- Buffet tokens per student and day.
CREATE TABLE Ans_Jeton (
    Jeton_Id    INTEGER PRIMARY KEY AUTOINCREMENT,
    Student_Id  INTEGER,
    jetondate   TEXT CHECK (jetondate IS NULL OR (CASE length(jetondate) WHEN 19 THEN 1 WHEN 23 THEN substr(jetondate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(jetondate)) IS substr(jetondate, 1, 19)))
);

-- What the demonstration Sms_AnalyzSMS keeps of each received message.
CREATE TABLE Sms_Received (
    Received_Id   INTEGER PRIMARY KEY AUTOINCREMENT,
    Msg           TEXT,
    Phone         TEXT,
    RecKind       INTEGER,
    RecTime       TEXT,
    CharCount     INTEGER,
    UnicodeMsg    INTEGER,
    Web_ID        INTEGER,
    SMSNumber     TEXT,
    ReceivedDate  TEXT CHECK (ReceivedDate IS NULL OR (CASE length(ReceivedDate) WHEN 19 THEN 1 WHEN 23 THEN substr(ReceivedDate, 20) GLOB '.[0-9][0-9][0-9]' ELSE 0 END
        AND datetime(julianday(ReceivedDate)) IS substr(ReceivedDate, 1, 19)))
);

-- Stored procedures of the embedded database.
CREATE TABLE Sys_Procedure (
    Name  TEXT PRIMARY KEY COLLATE NOCASE,
    Body  TEXT NOT NULL DEFAULT ''
);

INSERT INTO Sys_Procedure (Name, Body) VALUES ('Sms_AnalyzSMS',
'INSERT INTO Sms_Received (Msg, Phone, RecKind, RecTime, CharCount, UnicodeMsg, Web_ID, SMSNumber, ReceivedDate)
 VALUES (:Msg, :Ar_Phone, :Ar_RecKind, :Ar_Time, :Ar_CharCount, :Ar_UnicodeMsg, :Ar_Web_ID, :Ar_SMSNumber, GETDATE())');

-- The school's message generator: nothing to generate in the embedded database.
INSERT INTO Sys_Procedure (Name, Body) VALUES ('IO_SMSGenerate', '');

-- The lease of the database: which gateway sends (one row).
CREATE TABLE IF NOT EXISTS Tessaly_Lease (
    Id INTEGER NOT NULL PRIMARY KEY CHECK (Id = 1),
    Holder TEXT,
    Since TEXT,
    Expiry TEXT,
    Epoch INTEGER NOT NULL DEFAULT 0
);
INSERT OR IGNORE INTO Tessaly_Lease (Id, Epoch) VALUES (1, 0);
