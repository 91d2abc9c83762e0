-- The schema of the community administration client's database.
--
-- Types follow what the client's statements compare: code columns are TEXT, so that '04' never
-- compares as the number 4 and 'A0' sorts above '80'; record states (issave) and handling states
-- (transactinfo) are INTEGER, so that SQL compares them with numbers while the record views
-- expose them as one-character texts (an INTEGER column reads back as "2" and takes the text "4"
-- as the number 4); dates are DATE, which the embedded database keeps as INTEGER Julian Day
-- Numbers (a DATE column has numeric affinity), so that a date plus or minus a number of days is
-- plain arithmetic there, and PostgreSQL as native dates, whose arithmetic is the same; amounts
-- are NUMERIC.

-- The module menu: module entries (isbottom 0) and their leaf entries, one per record type.
CREATE TABLE ts_sysinfo (
  contentid INTEGER PRIMARY KEY,
  parentid INTEGER,
  stringpara TEXT,
  disptitle TEXT,
  sysname TEXT,
  issingle INTEGER,
  toolbarstatus TEXT,
  isshow INTEGER,
  isbottom INTEGER,
  systype INTEGER,
  disporder INTEGER,
  topid INTEGER
);
-- Further toolbar states of menu entries that are not shown by themselves.
CREATE TABLE ts_sysrelation (
  relaid INTEGER,
  toolbarstatus TEXT
);
-- The office's query templates; isshow is the batch.
CREATE TABLE ts_changelessquery (
  orderno INTEGER NOT NULL,
  queryname TEXT,
  querycomment TEXT,
  tablename TEXT,
  querycondition TEXT,
  isshow INTEGER,
  commno TEXT NOT NULL,
  PRIMARY KEY (orderno, commno)
);
-- Users' roles and the roles' rights on menu entries.
CREATE TABLE TS_UserRole (
  UserID INTEGER NOT NULL,
  RoleID INTEGER NOT NULL,
  PRIMARY KEY (UserID, RoleID)
);
CREATE TABLE TS_RoleUserRight (
  RoleID INTEGER NOT NULL,
  ContentID INTEGER,
  RelaID INTEGER,
  RightCode INTEGER
);
-- The quality score of each community.
CREATE TABLE TS_DataQuality (
  CommNo TEXT,
  GainScore NUMERIC
);

-- The business tables behind the record views, one per record type.
-- 人口基本信息
CREATE TABLE tc_ge_personinfo (
  personid INTEGER PRIMARY KEY,
  rprid INTEGER,
  personname TEXT,
  sex TEXT,
  birthdate DATE,
  idcardtype TEXT,
  idcard TEXT,
  marriagetype TEXT,
  edulevel TEXT,
  suit TEXT,
  Polity TEXT,
  militarytype TEXT,
  personkind TEXT,
  contactphone TEXT,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 户籍信息
CREATE TABLE tc_ge_rpr (
  rprid INTEGER PRIMARY KEY,
  rprno TEXT,
  hostname TEXT,
  address TEXT,
  rprtype TEXT,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 家庭成员关系
CREATE TABLE tc_ge_personrelation (
  relationid INTEGER PRIMARY KEY,
  personid INTEGER,
  relpersonid INTEGER,
  relationtype TEXT,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 选民登记
CREATE TABLE tc_ds_voterecord (
  voteid INTEGER PRIMARY KEY,
  personid INTEGER,
  falldue TEXT,
  votetype TEXT,
  votedate DATE,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 楼房信息
CREATE TABLE tc_ge_building (
  buildingid INTEGER PRIMARY KEY,
  buildingname TEXT,
  address TEXT,
  floorcount INTEGER,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 房屋信息
CREATE TABLE tc_ge_houseinfo (
  houseid INTEGER PRIMARY KEY,
  buildingid INTEGER,
  houseno TEXT,
  isrent TEXT,
  personname TEXT,
  contactphone TEXT,
  housearea NUMERIC,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 辖区单位
CREATE TABLE tc_og_company (
  companyid INTEGER PRIMARY KEY,
  companyname TEXT,
  address TEXT,
  ispartyorg TEXT,
  partycontactman TEXT,
  contactphone TEXT,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 单位设施
CREATE TABLE tc_og_companyequip (
  equipid INTEGER PRIMARY KEY,
  companyid INTEGER,
  equipname TEXT,
  usearea NUMERIC,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 两新组织党建
CREATE TABLE tc_pe_twonewpartyorg (
  orgid INTEGER PRIMARY KEY,
  orgname TEXT,
  orgmembernum INTEGER,
  partymembernum INTEGER,
  setupdate DATE,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 民意诉求渠道
CREATE TABLE tc_ds_suggestionpath (
  pathid INTEGER PRIMARY KEY,
  pathname TEXT,
  principalcount INTEGER,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 候选人信息
CREATE TABLE tc_ds_candidater (
  candidateid INTEGER PRIMARY KEY,
  personid INTEGER,
  candidatename TEXT,
  formeridentity TEXT,
  havevisadate DATE,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 低保家庭
CREATE TABLE tc_sv_mlpfamilyinfo (
  familyid INTEGER PRIMARY KEY,
  rprid INTEGER,
  hostname TEXT,
  ministermoney NUMERIC,
  ministerdate INTEGER,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 低保家庭成员
CREATE TABLE tc_sv_mlpfamilymember (
  memberid INTEGER PRIMARY KEY,
  familyid INTEGER,
  membername TEXT,
  isprotect TEXT,
  standardpropo NUMERIC,
  ministermoney NUMERIC,
  ministerdate INTEGER,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 低保复审
CREATE TABLE tc_sv_mlprecheck (
  recheckid INTEGER PRIMARY KEY,
  familyid INTEGER,
  recheckdate DATE,
  nextcensordate DATE,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 助残服务
CREATE TABLE tc_sv_hchelprecord (
  helpid INTEGER PRIMARY KEY,
  personid INTEGER,
  helpdate DATE,
  givehelpmoney NUMERIC,
  givehelpthing TEXT,
  servicecontent TEXT,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 优待抚恤
CREATE TABLE tc_sv_societytreatment (
  treatid INTEGER PRIMARY KEY,
  personid INTEGER,
  treatmentdate DATE,
  treatmentmoney NUMERIC,
  treatmentthing TEXT,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 困难老人救助
CREATE TABLE tc_sv_eldtroubleelder (
  elderid INTEGER PRIMARY KEY,
  personid INTEGER,
  eldername TEXT,
  ministermoney NUMERIC,
  ministerthing TEXT,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 居民事务
CREATE TABLE tc_og_pubaffairrecord (
  affairid INTEGER PRIMARY KEY,
  personid INTEGER,
  affairname TEXT,
  acceptdate DATE,
  promisedatelimit INTEGER,
  transactinfo INTEGER,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 便民服务
CREATE TABLE tc_og_comaffairrecord (
  affairid INTEGER PRIMARY KEY,
  servicename TEXT,
  acceptdate DATE,
  transactinfo INTEGER,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 民意诉求
CREATE TABLE tc_ds_suggestionrecord (
  suggestid INTEGER PRIMARY KEY,
  suggestcontent TEXT,
  acceptdate DATE,
  transactinfo INTEGER,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 代表接待
CREATE TABLE tc_ds_receptrecord (
  receptid INTEGER PRIMARY KEY,
  receptcontent TEXT,
  receptdate DATE,
  transactinfo INTEGER,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
-- 维权服务
CREATE TABLE tc_og_rightrecord (
  rightid INTEGER PRIMARY KEY,
  rightcontent TEXT,
  acceptdate DATE,
  transactinfo INTEGER,
  commno TEXT,
  issave INTEGER NOT NULL DEFAULT 0
);
