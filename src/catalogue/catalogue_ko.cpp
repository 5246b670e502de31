// The Korean message and hint catalogue. Linked into the Korean edition and its checker only.
#include "base/hints.h"
#include "base/messages.h"

#include <iterator>

namespace {

// In MessageId order; the static_assert below keeps the two in step.
const char* const message_texts[] = {
    /* MSG_BREAK_OUTSIDE_LOOP */ "break 와 continue 는 반복문 안에서만 쓸 수 있습니다",
    /* MSG_OUT_OF_MEMORY */ "메모리가 부족합니다",
    /* MSG_TAB_IN_INDENTATION */ "들여쓰기에 탭은 쓸 수 없습니다",
    /* MSG_INDENTATION_NOT_MULTIPLE */ "들여쓰기는 4칸 단위입니다",
    /* MSG_CANNOT_OPEN_FILE */ "파일을 열 수 없습니다",
    /* MSG_FILE_NOT_FOUND */ "%s 파일이 없습니다",
    /* MSG_BAD_FILE_NAME */ "파일 이름은 영문으로 시작하고 영문, 숫자, _ 만 쓸 수 있습니다",
    /* MSG_BAD_HEADER */ "첫 줄은 \"%s %s:\" 이어야 합니다",
    /* MSG_NOTHING_OUTSIDE */ "%s 밖에는 아무것도 쓸 수 없습니다",
    /* MSG_PARAMETER_CLASHES_INIT */ "받는 값 이름 '%s' 가 init 이름과 겹칩니다",
    /* MSG_QUOTE_NOT_CLOSED */ "따옴표가 닫히지 않았습니다",
    /* MSG_ONLY_ASCII_OUTSIDE_QUOTES */ "따옴표 밖에는 영문, 숫자, 기호만 쓸 수 있습니다",
    /* MSG_UNKNOWN_CHARACTER */ "알 수 없는 글자 '%c'",
    /* MSG_UNEXPECTED_TEXT */ "줄 끝에 남는 것이 있습니다",
    /* MSG_TOO_MANY_VALUES */ "값은 한 번에 %d개까지만 넘길 수 있습니다",
    /* MSG_EXPECTED */ "'%s' 가 필요합니다",
    /* MSG_NAME_EXPECTED */ "이름이 와야 할 자리입니다",
    /* MSG_CANNOT_BE_USED_HERE */ "'%s' 는 여기에 쓸 수 없습니다",
    /* MSG_VALUE_EXPECTED */ "값이 와야 할 자리입니다",
    /* MSG_INDENTED_TOO_DEEP */ "들여쓰기가 너무 깊습니다",
    /* MSG_ELSE_WITHOUT_IF */ "else 는 if 다음에만 쓸 수 있습니다",
    /* MSG_FOR_NEEDS_EQUALS_OR_IN */ "for 이름 뒤에는 '=' 또는 'in' 이 필요합니다",
    /* MSG_ONE_NAME_LEFT_OF_EQUALS */ "= 왼쪽에는 변수 이름 하나만 쓸 수 있습니다",
    /* MSG_BODY_NEEDED */ "아래에 들여 쓴 내용이 필요합니다",
    /* MSG_LOAD_NOT_AT_TOP_LEVEL */ "load 는 app 이나 module 바로 아래에서만 쓸 수 있습니다",
    /* MSG_LOAD_NEEDS_NUV_FILE */ "load 뒤에는 .nuv 파일 이름이 와야 합니다",
    /* MSG_INIT_IS_MODULE_NAME */ "init 이름 '%s' 는 모듈 이름과 같아서 쓸 수 없습니다",
    /* MSG_INIT_IS_BUILTIN */ "init 이름 '%s' 는 기본 제공 함수 이름과 겹칩니다",
    /* MSG_INIT_CLASHES_INIT */ "init 이름 '%s' 가 다른 init 과 겹칩니다",
    /* MSG_TRIGGER_INSIDE_INIT */ "trigger 는 init 안에서 쓸 수 없습니다",
    /* MSG_NONE_NOT_ALLOWED_HERE */ "none 에는 쓸 수 없습니다 (none 은 비교와 대입만 됩니다)",
    /* MSG_INDEX_NEEDS_LIST_OR_TEXT */ "[번호] 는 목록이나 글자에만 쓸 수 있습니다",
    /* MSG_INDEX_OUT_OF_RANGE */ "번호 %ld 는 범위를 벗어났습니다 (길이 %ld, 번호는 0부터 시작)",
    /* MSG_STOPPED */ "실행을 멈췄습니다",
    /* MSG_CALCULATE_WITH_NONE */ "none 으로는 계산할 수 없습니다",
    /* MSG_DIVISION_BY_ZERO */ "0으로 나눌 수 없습니다",
    /* MSG_MODULE_NOT_A_VALUE */ "모듈 이름 '%s' 만으로는 값이 되지 않습니다",
    /* MSG_NO_MODULE_OR_INIT */ "'%s' 라는 모듈이나 init 이 없습니다 (모듈이면 load 가 필요합니다)",
    /* MSG_NO_INIT */ "'%s' 라는 init 이 없습니다",
    /* MSG_WRONG_VALUE_COUNT */ "'%s' 은 값 %d개를 받는데 %d개를 넘겼습니다",
    /* MSG_CALLS_TOO_DEEP */ "init 호출이 너무 깊습니다 (자기 자신을 끝없이 부르는지 확인하세요)",
    /* MSG_INDEX_NOT_WHOLE */ "[번호] 에는 0 이상의 정수가 와야 합니다",
    /* MSG_NEEDS_NUMBER */ "숫자가 필요한 계산입니다",
    /* MSG_NONE_AS_CONDITION */ "none 은 조건으로 쓸 수 없습니다",
    /* MSG_SQRT_OF_NEGATIVE */ "음수의 제곱근은 구할 수 없습니다",
    /* MSG_NEEDS_AT_LEAST */ "'%s' 은 값을 %d개 이상 받아야 합니다",
    /* MSG_NO_WHOLE_NUMBER_IN_RANGE */ "random 의 범위 안에 정수가 없습니다",
    /* MSG_LEN_NEEDS_TEXT_OR_LIST */ "len 은 글자나 목록에만 쓸 수 있습니다",
    /* MSG_NUM_NEEDS_TEXT_OR_NUMBER */ "num 은 글자나 숫자에만 쓸 수 있습니다",
    /* MSG_FIRST_VALUE_NOT_LIST */ "'%s' 의 첫 번째 값은 목록이어야 합니다",
    /* MSG_MODULE_NAME_AS_VARIABLE */ "'%s' 는 모듈 이름이라 변수로 쓸 수 없습니다",
    /* MSG_INIT_NAME_AS_VARIABLE */ "'%s' 는 init 이름이라 변수로 쓸 수 없습니다",
    /* MSG_NONE_PRINTED */ "none 은 출력할 수 없습니다",
    /* MSG_TEXT_CHARACTER_ASSIGNED */ "글자 안의 한 글자만 바꿀 수는 없습니다 (목록만 됩니다)",
    /* MSG_WAIT_NEEDS_NUMBER */ "wait 뒤에는 0 이상의 숫자가 와야 합니다",
    /* MSG_FOR_IN_NEEDS_LIST_OR_TEXT */ "for ... in 뒤에는 목록이나 글자가 와야 합니다",
    /* MSG_RETURN_OUTSIDE_INIT */ "return 은 init 안에서만 쓸 수 있습니다",
    /* MSG_MODULE_NAME_CLASH */ "모듈 이름 '%s' 가 이미 쓰고 있는 이름과 겹칩니다",
    /* MSG_EXPRESSION_TOO_DEEP */ "식이 너무 깊게 중첩되었습니다",
    /* MSG_STACK_EXHAUSTED */ "프로그램이 너무 깊게 중첩되어 스택이 부족합니다",
    /* MSG_ALREADY_RUNNING */ "다른 프로그램이 이미 실행 중입니다 (한 번에 하나만 실행됩니다)",
};

static_assert(std::size(message_texts) == MSG_COUNT, "catalogue out of step with MessageId");

// The hint texts, in HintId order; the static_assert below keeps the two in step. A text written
// in two pieces stands in parentheses, which tells the compiler that the pieces are one text.
const char* const hint_texts[] = {
    /* HINT_NEVER_SET */ "이 줄보다 앞에서 '%s' 에 값을 넣는 곳이 없어서 none 입니다",
    /* HINT_SET_ONLY_IN_INIT */
    "'%s' 에 값을 넣는 곳은 init '%s' 안뿐인데, 그 값은 그 init 만의 것이라 여기서는 none 입니다",
    /* HINT_MODULE_NEVER_SETS */ "모듈 '%s' 안에서 '%s' 에 값을 넣는 곳이 없어서 none 입니다",
    /* HINT_BUILTIN_NOT_CALLED */
    "'%s' 는 기본 제공 함수라서, 괄호 없이 쓰면 변수로 읽혀 none 이 됩니다",
    /* HINT_NEVER_READ */ "'%s' 에 여기서 값을 넣지만 그 값을 읽는 곳이 없습니다",
    /* HINT_VALUE_ALONE */
    "'%s' 뒤에 비교 없이 값 %s 만 있습니다. '%s' 의 양쪽에는 각각 온전한 비교를 써야 합니다",
    /* HINT_THOUSANDS_SEPARATOR */
    "%s 의 쉼표는 값을 나누는 기호라서 값 두 개로 읽힙니다. 수에는 자릿수 쉼표를 쓰지 않습니다",
    /* HINT_TEXT_JOINED */ "%s 처럼 따옴표 안에 쓴 것은 글자라서, + 가 더하지 않고 이어 붙입니다",
    /* HINT_VARIABLE_TEXT_JOINED */
    "'%s' 에는 숫자가 아닌 글자(%s)가 들어 있어서, + 가 더하지 않고 이어 붙입니다",
    /* HINT_TEXT_COMPARED */ "%s 처럼 따옴표 안에 쓴 것은 글자라서 숫자와 같을 수 없습니다",
    /* HINT_VARIABLE_TEXT_COMPARED */
    "'%s' 에는 숫자가 아닌 글자(%s)가 들어 있어서 숫자와 같을 수 없습니다",
    /* HINT_LIST_COMPARED */
    ("이 비교는 늘 %s 입니다. == 와 != 는 두 목록이 같은 목록인지를 묻는데, 여기 쓴 목록은 새로 "
     "만든 목록입니다"),
    /* HINT_NEVER_RUNS */ "이 줄은 실행되지 않습니다. 앞의 '%s' 에서 늘 먼저 빠져나갑니다",
    /* HINT_TRIGGER_NEVER_CHANGES */
    "이 trigger 의 조건은 변수를 읽지 않아서 결과가 바뀌지 않습니다",
    /* HINT_FOR_NEVER_COUNTS */
    "for 는 1씩 올라가며 세므로, %s 부터 %s 까지는 한 번도 실행되지 않습니다",
    /* HINT_NO_VALUE_RETURNED */
    "init '%s' 에는 값을 돌려주는 return 이 없어서 여기서 받는 값은 none 입니다",
    /* HINT_ADD_GIVES_NONE */
    "add 는 목록에 값을 넣기만 하고 none 을 돌려주므로 여기서 받는 값은 none 입니다",
    /* HINT_VALUE_UNUSED */ "이 줄은 값을 계산하지만 어디에도 넣거나 출력하지 않습니다",
    /* HINT_NESTED_INIT_BY_NAME */
    "'%s' 는 init '%s' 안에 있어서 점으로 이은 경로로만 부를 수 있습니다",
    /* HINT_SUGGEST_NAME */ "혹시 '%s' 의 오타인가요?",
    /* HINT_SUGGEST_WRITE */ "이렇게 쓰세요: %s",
    /* HINT_SUGGEST_SHARE */ "init 밖에서도 쓰려면, 부르기 전에 init 밖에서 먼저 값을 넣으세요",
    /* HINT_SUGGEST_NUMBER */ "숫자는 따옴표 없이 쓰거나, num 으로 글자를 숫자로 바꾸세요",
    /* HINT_SUGGEST_RETURN */ "init 끝에서 return 과 함께 값을 돌려주세요",
    /* HINT_SUGGEST_ADD_ALONE */ "add(...) 는 한 줄에 따로 쓰세요",
    /* HINT_SUGGEST_COUNT_DOWN */ "거꾸로 세려면 올라가며 세고, 그 수로 필요한 값을 계산하세요",
    /* HINT_SUGGEST_EMPTY_LIST */ "목록이 비었는지는 len(...) == 0 으로 알아보세요",
    /* HINT_SUGGEST_UNQUOTE */ "따옴표 안의 이름은 글자입니다. 따옴표를 빼고 쓰세요: %s",
};

static_assert(std::size(hint_texts) == HINT_COUNT, "hint catalogue out of step with HintId");

} // namespace

const char* message_text(MessageId id) { return message_texts[id]; }

const char* hint_text(HintId id) { return hint_texts[id]; }

const char* const catalogue_usage = "사용법: nuv 파일이름.nuv";
const char* const catalogue_error_prefix = "에러 ";
const char* const catalogue_legacy_encoding = "CP949";
const char* const catalogue_hint_prefix = "힌트: ";
const char* const catalogue_check_usage = "사용법: nuv-check 파일이름.nuv";
