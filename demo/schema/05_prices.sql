-- Price tables, contracts, payment forms and types, cancellation reasons.

-- A price table: valid from VIGENCIA_INI to VIGENCIA_FIM (open end when
-- null), for one customer category, reserved to supervisors up to an
-- approval level when SUPERVISAO = 'S'.
CREATE TABLE TABELA_VENDAS (
    CD_TABELA_VENDAS NUMBER(10) PRIMARY KEY,
    DESCRICAO        VARCHAR2(60) NOT NULL,
    VIGENCIA_INI     DATE NOT NULL,
    VIGENCIA_FIM     DATE,
    AO_NFISCAL       VARCHAR2(1) DEFAULT 'S',
    CD_CATEGORIA     NUMBER(10),
    SUPERVISAO       VARCHAR2(1),
    NIVEL_APROVACAO  NUMBER(3),
    COR              VARCHAR2(10),
    ATIVO            VARCHAR2(1) DEFAULT 'S'
);

-- One group of a price table: sale price = cost plus LUCRO_PRODUTO percent
-- when AO_VL_CUSTO = 'S', else the product's sale price plus that percent.
CREATE TABLE ITENS_TABELA_VENDAS (
    NREG             NUMBER(10) PRIMARY KEY,
    CD_TABELA_VENDAS NUMBER(10) NOT NULL,
    CD_TABELA_ITEM   NUMBER(10) NOT NULL,
    CD_GRUPO         NUMBER(10),
    AO_VL_CUSTO      VARCHAR2(1) DEFAULT 'N',
    LUCRO_PRODUTO    NUMBER(7,2)
);

-- Valid rows of the active price tables, one per table group.
CREATE VIEW V_TABELA_PRECOS AS
SELECT I.NREG NREG_ITENS,
       I.CD_TABELA_ITEM,
       I.AO_VL_CUSTO,
       I.LUCRO_PRODUTO,
       I.CD_GRUPO,
       T.CD_TABELA_VENDAS,
       T.CD_CATEGORIA,
       T.SUPERVISAO,
       T.NIVEL_APROVACAO,
       T.COR,
       T.VIGENCIA_INI,
       T.VIGENCIA_FIM,
       T.AO_NFISCAL
  FROM TABELA_VENDAS T, ITENS_TABELA_VENDAS I
 WHERE I.CD_TABELA_VENDAS = T.CD_TABELA_VENDAS
   AND T.ATIVO = 'S';

-- Contracts: a customer's own contract, or a standard contract that
-- customers reference through CLIENTE.NREG_CONTRATO_PADRAO. Items are of kind
-- 'P' product, 'S' service, 'L' product account or 'G' group; FORMA_VL says
-- how VALOR applies ('V' fixed price, 'P' percent discount).
CREATE TABLE CONTRATO_CLIENTE (
    NREG                     NUMBER(10) PRIMARY KEY,
    CD_CLIENTE               NUMBER(10) NOT NULL,
    DATA_INI                 DATE NOT NULL,
    DATA_FIM                 DATE,
    AO_PERMITE_ALTERACAO_PED VARCHAR2(1) DEFAULT 'N'
);

CREATE TABLE ITENS_CONTRATO_CLIENTE (
    NREG        NUMBER(10) PRIMARY KEY,
    CD_CONTRATO NUMBER(10) NOT NULL,
    TIPO_ITEM   VARCHAR2(1) NOT NULL,
    CD_ITEM     NUMBER(15) NOT NULL,
    FORMA_VL    VARCHAR2(1) DEFAULT 'V',
    VALOR       NUMBER(15,4)
);
CREATE INDEX IX_ITENS_CONTRATO_CLIENTE ON ITENS_CONTRATO_CLIENTE (CD_CONTRATO);

CREATE TABLE CONTRATO_PADRAO (
    NREG                     NUMBER(10) PRIMARY KEY,
    DESCRICAO                VARCHAR2(60),
    DATA_INI                 DATE NOT NULL,
    DATA_FIM                 DATE,
    AO_PERMITE_ALTERACAO_PED VARCHAR2(1) DEFAULT 'N'
);

CREATE TABLE ITENS_CONTRATO_PADRAO (
    NREG        NUMBER(10) PRIMARY KEY,
    CD_CONTRATO NUMBER(10) NOT NULL,
    TIPO_ITEM   VARCHAR2(1) NOT NULL,
    CD_ITEM     NUMBER(15) NOT NULL,
    FORMA_VL    VARCHAR2(1) DEFAULT 'V',
    VALOR       NUMBER(15,4)
);
CREATE INDEX IX_ITENS_CONTRATO_PADRAO ON ITENS_CONTRATO_PADRAO (CD_CONTRATO);

-- Payment forms: ENTRADA days until the first instalment, QTD_PARCELAS
-- instalments DIAS_INTERVALO days apart, PC_ACRESCIMO percent surcharge.
CREATE TABLE FORMAS_DE_PAGAMENTO (
    CD_FORMA_PAGTO          NUMBER(10) PRIMARY KEY,
    DESCRICAO               VARCHAR2(25) NOT NULL,
    ENTRADA                 NUMBER(4) DEFAULT 0,
    QTD_PARCELAS            NUMBER(3) DEFAULT 1,
    DIAS_INTERVALO          NUMBER(4) DEFAULT 30,
    PC_ACRESCIMO            NUMBER(5,2) DEFAULT 0,
    DT_VENCIMENTO           DATE,
    AO_OPERACAO_FORMA_PAGTO VARCHAR2(1) DEFAULT 'N'
);

-- Payment types (cash, card, bank slip, ...); ID null is valid for every company.
CREATE TABLE TIPO_DE_PAGAMENTO (
    CD_TIPO_PAGTO NUMBER(10) PRIMARY KEY,
    DS_TIPO_PAGTO VARCHAR2(25) NOT NULL,
    ID            NUMBER(10)
);

CREATE TABLE FORMAS_DE_PAGAMENTO_TIPO (
    CD_FORMA_PAGTO NUMBER(10) NOT NULL,
    CD_TIPO_PAGTO  NUMBER(10) NOT NULL
);

CREATE TABLE TIPO_PAGTO_CLIENTE (
    CD_CLIENTE     NUMBER(10) NOT NULL,
    CD_FORMA_PAGTO NUMBER(10) NOT NULL,
    CD_TIPO_PAGTO  NUMBER(10) NOT NULL
);
CREATE INDEX IX_TIPO_PAGTO_CLIENTE ON TIPO_PAGTO_CLIENTE (CD_CLIENTE);

-- Payment forms set up for one customer (the suite's name for the table of
-- a customer's own payment conditions).
CREATE TABLE CLIENTE_FORMA_PAGTO_RECUSADO (
    CD_CLIENTE              NUMBER(10) NOT NULL,
    CD_FORMA_PAGTO          NUMBER(10) NOT NULL,
    AO_OPERACAO_FORMA_PAGTO VARCHAR2(1) DEFAULT 'N'
);
CREATE INDEX IX_CLIENTE_FORMA_PAGTO ON CLIENTE_FORMA_PAGTO_RECUSADO (CD_CLIENTE);

CREATE TABLE MOTIVO_CANCELAMENTO_VENDA (
    CD_MOTIVO NUMBER(10) PRIMARY KEY,
    DS_MOTIVO VARCHAR2(60) NOT NULL
);
