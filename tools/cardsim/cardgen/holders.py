"""The fictional card holders. Every name, number and place is invented."""


class Holder:
    def __init__(self, **fields):
        self.__dict__.update(fields)

    @property
    def full_name(self):
        return "%s %s" % (self.given_name, self.surname)


HOLDERS = {
    "ana": Holder(
        given_name="Ana Luísa", surname="Conceição Vaz Brandão", gender="F",
        document_number="009876543ZX4", civil_id="009876543", pan="4321000100020031",
        document_version="001.001.23", validity_begin="15 03 2024", validity_end="15 03 2034",
        local_of_request="Porto Velho de Ândara", date_of_birth="02 07 1986", height="1,67",
        surname_mother="Vaz Brandão", surname_father="Conceição Lemos",
        given_name_mother="Maria Inês", given_name_father="João Tomé",
        accidental_indications="", kind_of_title="", place_of_birth="", residence=""),
    "joao": Holder(
        given_name="João Estêvão", surname="Magalhães Núñez Ørsted", gender="M",
        document_number="012345678ZY9", civil_id="012345678", pan="4321000100020049",
        document_version="002.003.24", validity_begin="01 09 2024", validity_end="01 09 2034",
        local_of_request="Lusáquia", date_of_birth="29 02 1972", height="1,81",
        surname_mother="Núñez Ørsted", surname_father="Magalhães Sá",
        given_name_mother="Åsa Mercedes", given_name_father="Estêvão",
        accidental_indications="Sem indicações eventuais", kind_of_title="", place_of_birth="",
        residence=""),
    "chloe": Holder(
        given_name="Chloé Zoë", surname="Dubois-Łukasiewicz", gender="F",
        document_number="Y87654321", civil_id="987650123", pan="4321000200030017",
        document_version="001.002.24", validity_begin="10 01 2024", validity_end="10 01 2029",
        local_of_request="Serviço de Estrangeiros de Lusáquia", date_of_birth="14 11 1990",
        height="1,59", surname_mother="Łukasiewicz", surname_father="Dubois",
        given_name_mother="Małgorzata", given_name_father="François",
        accidental_indications="", kind_of_title="Autorização de Residência Permanente",
        place_of_birth="FRA", residence="Rua das Açucenas 12"),
    "kofi": Holder(
        given_name="Kofi Ngozi", surname="Mensah-Ẹ̀kwùèmé", gender="M",
        document_number="Y12309876", civil_id="976540981", pan="4321000200030025",
        document_version="002.001.24", validity_begin="20 05 2024", validity_end="20 05 2026",
        local_of_request="Serviço de Estrangeiros do Porto Velho", date_of_birth="05 01 2001",
        height="1,88", surname_mother="Ẹ̀kwùèmé", surname_father="Mensah",
        given_name_mother="Adaeze", given_name_father="Kwame",
        accidental_indications="Estudante", kind_of_title="Autorização de Residência Temporária",
        place_of_birth="GHA", residence="Travessa do Çafé 3"),
    "ines": Holder(
        given_name="Inês", surname="Gonçalves d'Ávila", gender="F",
        document_number="001122334ZZ1", civil_id="001122334", pan="4321000100020056",
        document_version="001.001.22", validity_begin="03 02 2022", validity_end="03 02 2032",
        local_of_request="Vila Nova de Ândara", date_of_birth="18 08 1954", height="1,60",
        surname_mother="d'Ávila", surname_father="Gonçalves",
        given_name_mother="Graça", given_name_father="Amândio",
        accidental_indications="", kind_of_title="", place_of_birth="", residence=""),
    # Marks that the exports must escape or quote: quotes, the CSV separator, "<", "&" and a line
    # break.
    "rui": Holder(
        given_name='Rui "Ruca"; José', surname="Sá & Filhos <Vaz>", gender="M",
        document_number="005566778ZX2", civil_id="005566778", pan="4321000100020064",
        document_version="001.002.25", validity_begin="07 04 2025", validity_end="07 04 2035",
        local_of_request="Vila <Nova> & Ândara", date_of_birth="11 11 1961", height="1,75",
        surname_mother="O'Neil \"Mãe\"", surname_father="Sá; Filho",
        given_name_mother="Rosa & Lis", given_name_father="Rui <Pai>",
        accidental_indications="Linha um;\nlinha dois", kind_of_title="", place_of_birth="",
        residence=""),
    # Names that are mark-up when read as rich text: a bold tag and a picture fetched from the
    # network; a program shows them as they stand.
    "lia": Holder(
        given_name="<b>Lia</b>", surname='<img src="http://127.0.0.1:9/p.png">Reis', gender="F",
        document_number="006677889ZX3", civil_id="006677889", pan="4321000100020072",
        document_version="001.001.25", validity_begin="02 05 2025", validity_end="02 05 2035",
        local_of_request="Lusáquia", date_of_birth="30 06 1993", height="1,70",
        surname_mother="Reis", surname_father="<i>Reis</i>", given_name_mother="Marta",
        given_name_father="Luís", accidental_indications="", kind_of_title="", place_of_birth="",
        residence=""),
}
