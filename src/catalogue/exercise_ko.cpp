// The Korean texts of the exercise checker. Linked into the Korean nuv-ko-exercise only.
#include "exercise/exercise_texts.h"

#include <iterator>

namespace {

// In ExerciseTextId order; the static_assert below keeps the two in step.
const char* const exercise_texts[] = {
    /* EXT_USAGE */
    "사용법: nuv-ko-exercise [--seconds N] 연습문제 [프로그램.nuv | 폴더]\n"
    "  nuv-ko-exercise 연습문제               연습 문제를 보여 주고 모범 답안을 확인합니다\n"
    "  nuv-ko-exercise 연습문제 프로그램.nuv  프로그램 하나를 확인합니다: 통과, 또는 처음으로 "
    "다른 줄\n"
    "  nuv-ko-exercise 연습문제 폴더          폴더 안의 프로그램을 모두 확인하고(학생마다 "
    "이름.nuv\n"
    "                                         하나 또는 폴더 하나) 누가 통과했는지 보여 줍니다\n"
    "  --seconds N                            프로그램을 N초 뒤에 멈춥니다 (주지 않으면 5초)",
    /* EXT_BAD_SECONDS */ "--seconds 뒤에는 0보다 큰 초를 써야 합니다 (예: 5, 0.5)",
    /* EXT_NO_SUCH_PATH */ "%s: 그런 파일이나 폴더가 없습니다",
    /* EXT_CANNOT_READ */ "%s: 연습 문제 파일을 읽을 수 없습니다",
    /* EXT_CANNOT_WRITE */ "모범 답안을 임시 폴더에 쓸 수 없습니다 (%s)",
    /* EXT_FORMAT_AT */ "%s:%d: %s",
    /* EXT_FORMAT_IN */ "%s: %s",
    /* EXT_UNKNOWN_SECTION */
    "왼쪽 끝에서 시작하는 줄은 부분을 여는 줄입니다: \"title 언어: 제목\", \"task 언어:\", "
    "\"start [언어] 이름.nuv:\", \"solution [언어] 이름.nuv:\", \"expected [언어]:\" "
    "(또는 # 으로 시작하는 주석)",
    /* EXT_OUTSIDE_SECTION */
    "들여 쓴 이 줄이 속한 부분이 없습니다 (title 아래에는 줄을 쓰지 않습니다)",
    /* EXT_NOT_INDENTED */ "부분 안의 줄은 스페이스 4칸 들여 씁니다",
    /* EXT_TAB */ "줄 앞에 탭이 있습니다: 스페이스 4칸으로 들여 쓰세요",
    /* EXT_BAD_FILE_NAME */
    "'%s' 는 nuv 파일 이름이 아닙니다 (영문으로 시작하고 영문, 숫자, _ 를 쓴 다음 .nuv)",
    /* EXT_SECTION_TWICE */ "같은 부분이 두 번 있습니다",
    /* EXT_EMPTY_SECTION */ "이 부분이 비어 있습니다",
    /* EXT_NO_TITLE */ "연습 문제에 제목이 없습니다 (\"title ko: ...\")",
    /* EXT_NO_TITLE_IN */ "'%s' 로 쓴 부분이 있는데 그 언어의 제목(title)이 없습니다",
    /* EXT_NO_TASK */ "'%s' 제목은 있는데 문제 설명(task)이 없습니다",
    /* EXT_NO_EXPECTED */ "'%s' 에 나와야 할 출력(expected)이 없습니다",
    /* EXT_NO_FILE */
    "파일이 하나도 없습니다: \"start 이름.nuv:\" 나 \"solution 이름.nuv:\" 부분을 쓰세요",
    /* EXT_SOLUTION_NO_APP */ "'%s' 모범 답안에 app 파일 %s 가 없습니다",
    /* EXT_EXERCISE_HEADING */ "연습 문제: %s",
    /* EXT_PASSED */ "통과: 나와야 할 출력을 정확히 출력했습니다.",
    /* EXT_DIFFERENT */ "아직 아닙니다: 출력의 %d번째 줄이 나와야 할 줄과 다릅니다.",
    /* EXT_STOPPED_WITH_ERROR */
    "아직 아닙니다: 출력의 %d번째 줄에서 프로그램이 에러로 멈췄습니다.",
    /* EXT_ENDED_EARLY */
    "아직 아닙니다: 프로그램이 %d번째 줄까지 출력하고 끝났는데, %d번째 줄이 더 나와야 "
    "합니다.",
    /* EXT_TOO_MANY_LINES */
    "아직 아닙니다: 나와야 할 것보다 줄이 많습니다. %d번째 줄은 없어야 합니다.",
    /* EXT_TIMED_OUT */
    "아직 아닙니다: 프로그램이 %s초가 지나도 끝나지 않아서 멈췄습니다. 끝나지 않는 반복문이 "
    "있는지 살펴보세요.",
    /* EXT_LABEL_EXPECTED */ "나와야 할 줄: %s",
    /* EXT_LABEL_PRINTED */ "출력한 줄:    %s",
    /* EXT_LABEL_ERROR */ "출력한 줄:    %s",
    /* EXT_ONLY_SPACES */ "(두 줄은 띄어쓰기만 다릅니다.)",
    /* EXT_NOTHING_PRINTED */ "아직 아닙니다: 프로그램이 아무것도 출력하지 않았습니다.",
    /* EXT_FOLDER_HEADING */ "연습 문제: %s (프로그램 %d개, 하나에 %s초가 지나면 멈춤)",
    /* EXT_NO_PROGRAMS */ "%s: 이 폴더에는 .nuv 프로그램도 학생 폴더도 없습니다",
    /* EXT_COLUMN_LEARNER */ "학생",
    /* EXT_COLUMN_RESULT */ "결과",
    /* EXT_ROW_PASSED */ "통과",
    /* EXT_ROW_DIFFERENT */ "%d번째 줄이 다름",
    /* EXT_ROW_ERROR */ "에러 %s",
    /* EXT_ROW_ENDED_EARLY */ "%d번째 줄 전에 끝남",
    /* EXT_ROW_TOO_MANY_LINES */ "%d번째 줄부터 줄이 너무 많음",
    /* EXT_ROW_TIMED_OUT */ "%s초가 지나도 끝나지 않음",
    /* EXT_ROW_NO_PROGRAM */ "폴더에 %s 가 없음",
    /* EXT_SUMMARY */ "통과: %d명 (전체 %d명)",
    /* EXT_START_FILE */ "시작 파일 %s:",
    /* EXT_NO_START_FILE */ "%s 는 처음부터 직접 씁니다.",
    /* EXT_SOLUTION_PASSES */ "모범 답안(%s)이 통과합니다.",
    /* EXT_SOLUTION_FAILS */ "모범 답안(%s)이 통과하지 못합니다:",
};

static_assert(std::size(exercise_texts) == EXT_COUNT, "texts out of step with ExerciseTextId");

} // namespace

const char* exercise_text(ExerciseTextId id) { return exercise_texts[id]; }

const char* const exercise_language = "ko";
