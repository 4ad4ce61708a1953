-- Demonstration data for the embedded school database: three students, one dedicated line,
-- the settings row, three messages due now and one receipt waiting to be printed.

INSERT INTO Ans_Student (Student_Id, Name, Family, FatherName, Class_ref, ClassName, PayeName, Code, Mobile, Sex)
VALUES (1, 'Ali', 'Ahmadi', 'Hasan', 1, '101', '1', 1001, '09120000001', 1);
INSERT INTO Ans_Student (Student_Id, Name, Family, FatherName, Class_ref, ClassName, PayeName, Code, Mobile, Sex)
VALUES (2, 'Sara', 'Karimi', 'Reza', 1, '101', '1', 1002, '09120000002', 2);
INSERT INTO Ans_Student (Student_Id, Name, Family, FatherName, Class_ref, ClassName, PayeName, Code, Mobile, Sex)
VALUES (3, 'Reza', 'Moradi', 'Ahmad', 2, '201', '2', 1003, '09120000003', 1);

INSERT INTO Sms_SmsNumber (SMSNumber, UserName, Password, SMSNumber_BlackList)
VALUES ('30001234', 'demo', 'demo', NULL);

INSERT INTO Sms_Setup (Proxy_Use, Proxy_IP, Proxy_Port, Proxy_UserName, Proxy_Password, Balance, Farsi, English,
                       LastSMSID, FirstSms, EndSms, ActiveSmsServer, ActiveIVRServer, ActiveAutoSms, StatusRecive, ISOFF)
VALUES (0, '', 0, '', '', 0, 0, 0, 0, '', '', 1, 0, 0, 1, 0);

INSERT INTO Sms_Sms (Student_Ref, Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, AutoSendDate, IsValid,
                     IsNeedDelivery, SMSGroup_Ref, Flash, LenSms)
VALUES (1, '09120000001', 'Tessaly demo message 1', '30001234', 0, 0, 3, GETDATE(), 0, 1, 1, 0, '1F');
INSERT INTO Sms_Sms (Student_Ref, Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, AutoSendDate, IsValid,
                     IsNeedDelivery, SMSGroup_Ref, Flash, LenSms)
VALUES (2, '09120000002', 'Tessaly demo message 2', '30001234', 0, 0, 3, GETDATE(), 0, 1, 1, 0, '1F');
INSERT INTO Sms_Sms (Student_Ref, Phone, Msg, SMSNumber, Send_FeedBack, TryNo, TryMax, AutoSendDate, IsValid,
                     IsNeedDelivery, SMSGroup_Ref, Flash, LenSms)
VALUES (3, '09120000003', 'Tessaly demo message 3', '30001234', 0, 0, 3, GETDATE(), 0, 1, 2, 0, '1F');

INSERT INTO Ans_BoofeFishes (student_id, FishDate, xDate, xPrint)
VALUES (1, substr(GETDATE(), 1, 10) || ' 00:00:00', GETDATE(), 0);
INSERT INTO Ans_Jeton (Student_Id, jetondate) VALUES (1, substr(GETDATE(), 1, 10) || ' 00:00:00');
